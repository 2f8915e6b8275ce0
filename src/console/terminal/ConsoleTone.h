#pragma once

#include <functional>

namespace amort {

// The sound of the real terminal: the Linux console's tone generator when the terminal is a
// virtual console we may drive, else the terminal's bell, rung once when a tone starts (a bell
// has neither pitch nor length).
class ConsoleTone {
public:
    ConsoleTone(int terminalFd, std::function<void()> bell);
    ~ConsoleTone();
    ConsoleTone(const ConsoleTone&) = delete;
    ConsoleTone& operator=(const ConsoleTone&) = delete;

    void start(int hertz);
    void stop();
    bool usesToneGenerator() const { return generatorFd_ >= 0; }

private:
    int generatorFd_ = -1;
    std::function<void()> bell_;
    bool sounding_ = false;
};

} // namespace amort
