// std::jthread for a standard library that lacks it (emscripten 3.1.6's): a thread joined when it
// is destroyed, which is all the program asks of it (no stop token). Force-included into the web
// build only when the library has none (CMakeLists.txt).
#pragma once

#include <thread>
#include <utility>

namespace std { // NOLINT(cert-dcl58-cpp): the one class the library lacks, as it defines it

class jthread {
public:
    template <class Function>
    explicit jthread(Function&& function) : thread_(std::forward<Function>(function)) {}
    jthread(jthread&&) noexcept = default;
    jthread& operator=(jthread&&) = delete;
    jthread(const jthread&) = delete;
    jthread& operator=(const jthread&) = delete;
    ~jthread() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }

private:
    thread thread_;
};

} // namespace std
