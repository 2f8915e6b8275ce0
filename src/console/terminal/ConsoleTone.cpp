#include "console/terminal/ConsoleTone.h"

#include "console/terminal/TerminalSignals.h"

#include <linux/kd.h>
#include <sys/ioctl.h>
#include <utility>

namespace amort {

namespace {
// The tone generator divides this clock by the number it is given.
constexpr long timerHertz = 1193180;

bool setGenerator(int fd, long divisor) {
    return ioctl(fd, KIOCSOUND, divisor) == 0;
}
} // namespace

ConsoleTone::ConsoleTone(int terminalFd, std::function<void()> bell) : bell_(std::move(bell)) {
    // Silencing succeeds only where the generator exists and we may drive it.
    if (terminalFd >= 0 && setGenerator(terminalFd, 0)) {
        generatorFd_ = terminalFd;
        TerminalSignals::setToneFd(generatorFd_);
    }
}

ConsoleTone::~ConsoleTone() {
    stop();
    if (usesToneGenerator()) {
        TerminalSignals::setToneFd(-1);
    }
}

void ConsoleTone::start(int hertz) {
    sounding_ = true;
    if (usesToneGenerator() && hertz > 0) {
        setGenerator(generatorFd_, timerHertz / hertz);
    } else if (bell_) {
        bell_();
    }
}

void ConsoleTone::stop() {
    if (sounding_ && usesToneGenerator()) {
        setGenerator(generatorFd_, 0);
    }
    sounding_ = false;
}

} // namespace amort
