#pragma once

// kxquery's exit codes, shared by all its modes.

namespace kxquery {

constexpr int kAllAnswered = 0;    // every key answered, a record explained, records equal
constexpr int kSomeUnanswered = 1; // some key not answered, or the records differ
constexpr int kRecordsDiffer = kSomeUnanswered;
constexpr int kUsageOrLoadError = 2;

} // namespace kxquery
