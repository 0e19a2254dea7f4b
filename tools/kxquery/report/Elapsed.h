#pragma once

// The time a step of kxquery takes, for the report: a steady clock, which no change of the
// system's time moves.

#include <chrono>
#include <cstdint>

namespace kxquery {

using StepClock = std::chrono::steady_clock;

inline std::int64_t microsecondsSince(StepClock::time_point start) {
    return std::chrono::duration_cast<std::chrono::microseconds>(StepClock::now() - start).count();
}

} // namespace kxquery
