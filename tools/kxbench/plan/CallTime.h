#pragma once

#include <chrono>
#include <functional>

namespace kxbench {

using Work = std::function<void()>;

// Microseconds taken by one call of work.
inline double timeCall(const Work& work) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// What times one call of a piece of work: timeCall, or a stand-in in the tests.
using Timer = std::function<double(const Work&)>;

} // namespace kxbench
