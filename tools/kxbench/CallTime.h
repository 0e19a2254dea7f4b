#pragma once

#include <chrono>
#include <functional>

namespace kxbench {

// Microseconds taken by one call of work.
inline double timeCall(const std::function<void()>& work) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

} // namespace kxbench
