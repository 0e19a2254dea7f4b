#pragma once

// The two sides kxbench times: a query through the provider's TN_GetValue, and the work no
// query can avoid (the discovery library loaded, called and freed), with the identifier's text
// as a floor of its own.

#include "discovery/DynamicLibrary.h"
#include "provider/interface/KXProvider.h"
#include "provider/interface/KxSystemInfo.h"

#include <memory>
#include <string>

namespace kxbench {

// The library at path, loaded as the provider loads one; kxbench cannot measure without it.
std::unique_ptr<kx::DynamicLibrary> requireLoaded(const std::string& path);

class Bench {
public:
    // The provider and the stand-in discovery library beside kxbench, in folder; throws when
    // either fails.
    explicit Bench(const std::string& folder);

    const std::string& discoveryPath() const { return discoveryPath_; }

    bool providerQuery(const std::string& key) const;

    // The floor of every query: the discovery library loaded as every load must be (the
    // provider's DynamicLibrary), called once and freed, and nothing else.
    bool baselineQuery() const;

    // The identifier's floor: the same, then the identifier formatted from the record just
    // fetched with Boost.Format in its default configuration, the work its text form mandates.
    bool formattedBaselineQuery() const;

    // After the pairs ran: the +Boost.Format side formatted the identifier, and wrote what
    // TN_GetValue answers for key, or its figures measured other work than they claim.
    void requireFormatted(const std::string& key) const;

private:
    // Loaded as the provider loads it, by the same function: its cost is part of both sides of
    // every ratio.
    bool fetchRecord(kx::KxSystemInfo& record) const;

    std::string discoveryPath_;
    // Where the formatted identifier goes, so that its formatting is not optimised away.
    mutable std::string textSink_;
    std::unique_ptr<kx::DynamicLibrary> provider_;
    kx::GetValueFn getValue_;
};

} // namespace kxbench
