#pragma once

// kxquery's exit statuses: each means one thing in every mode.

namespace kxquery {

constexpr int kSucceeded = 0;      // every key answered, a record explained, records equal
constexpr int kSomeUnanswered = 1; // some key has no value
constexpr int kRecordsDiffer = 1;  // --compare: the two records differ
constexpr int kFailed = 2;         // usage, a file, the provider or the discovery road failed

} // namespace kxquery
