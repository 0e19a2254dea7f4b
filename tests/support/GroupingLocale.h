#pragma once

// Installs, for the life of the object, a global locale that groups digits in threes with
// ',' — the kind of locale a host may install — and restores the previous one after.

#include <locale>
#include <string>

namespace kxtest {

class GroupingNumpunct : public std::numpunct<char> {
protected:
    char do_thousands_sep() const override { return ','; }
    std::string do_grouping() const override { return "\3"; }
};

class ScopedGroupingLocale {
public:
    ScopedGroupingLocale()
        : previous_(
              std::locale::global(std::locale(std::locale::classic(), new GroupingNumpunct))) {}
    ~ScopedGroupingLocale() { std::locale::global(previous_); }
    ScopedGroupingLocale(const ScopedGroupingLocale&) = delete;
    ScopedGroupingLocale& operator=(const ScopedGroupingLocale&) = delete;

private:
    std::locale previous_;
};

} // namespace kxtest
