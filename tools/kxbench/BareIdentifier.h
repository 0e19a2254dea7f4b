#pragma once

// The identifier's text as Boost.Format in its default configuration writes it, with nothing of
// the provider's around it: the work every identifier query must do, which both benchmarks
// count into the identifier's floor.

#include "provider/interface/KxSystemInfo.h"

#include <boost/format.hpp>

#include <cstdint>
#include <string>

namespace kxbench {

inline std::string bareIdentifierText(const kx::KxIdentifier& id) {
    // Parsed once and copied, as the provider does: the least that format must cost.
    static const boost::format parsed("%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x");
    boost::format format(parsed);
    format % id.data1 % static_cast<unsigned>(id.data2) % static_cast<unsigned>(id.data3);
    for (const std::uint8_t byte : id.data4) {
        format % static_cast<unsigned>(byte);
    }
    return format.str();
}

} // namespace kxbench
