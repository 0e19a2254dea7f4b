#pragma once

// The system information record exchanged with the discovery library. It is a binary
// interface with another module: every offset and width below is fixed, and checked at
// compile time. Integers are little-endian. The reserved ranges are filled by the discovery
// library and never read here.

#include <cstddef>
#include <cstdint>

namespace kx {

#pragma pack(push, 1)

// Four 16-bit numbers, shown first to fourth as "a.b.c.d".
struct VersionQuad {
    std::uint16_t parts[4];
};

// The usual layout of a globally unique identifier.
struct KxIdentifier {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};

struct KxComponentEntry {
    std::uint8_t code[4]; // four ASCII bytes, compared as one little-endian 32-bit value
    std::uint32_t flags;
    VersionQuad firmwareVersion;
    std::uint32_t currentInstId;
    std::uint32_t currentUpvVersion;
    std::uint32_t expectedInstId;
    std::uint32_t expectedUpvVersion;
    std::uint8_t reserved32[16];
};

constexpr std::size_t kComponentCount = 4;

struct KxSystemInfo {
    std::uint32_t size; // set to sizeof(KxSystemInfo) before the discovery call
    std::uint8_t reserved4[4];
    VersionQuad firmwareVersion;
    std::uint8_t reserved16[8];
    std::uint32_t chipsetVersion;
    std::uint32_t globalChipId;
    char systemManufacturer[32]; // NUL-terminated only when shorter than the field
    std::uint32_t kxbxFwuConfig;
    std::uint32_t capabilities;
    std::uint32_t enabledCapabilities;
    std::uint8_t reserved76[16];
    VersionQuad kxbxVersion;
    std::uint8_t reserved100[4];
    std::uint32_t platformAttributes;
    KxIdentifier oemId;
    std::uint16_t firmwareSize;
    std::uint8_t reserved126[4];
    std::uint32_t criticalHotfixDescriptor; // not 4-aligned: read byte-exact
    std::uint8_t reserved134[122];
    KxComponentEntry components[kComponentCount];
};

#pragma pack(pop)

constexpr std::uint32_t kSystemInfoSize = 448;
constexpr std::size_t kComponentEntrySize = 48;

static_assert(sizeof(VersionQuad) == 8, "VersionQuad layout");
static_assert(sizeof(KxIdentifier) == 16, "identifier layout");
static_assert(offsetof(KxIdentifier, data2) == 4 && offsetof(KxIdentifier, data3) == 6 &&
                  offsetof(KxIdentifier, data4) == 8,
              "identifier layout");

static_assert(sizeof(KxComponentEntry) == kComponentEntrySize, "component entry size");
static_assert(offsetof(KxComponentEntry, code) == 0, "component entry layout");
static_assert(offsetof(KxComponentEntry, flags) == 4, "component entry layout");
static_assert(offsetof(KxComponentEntry, firmwareVersion) == 8, "component entry layout");
static_assert(offsetof(KxComponentEntry, currentInstId) == 16, "component entry layout");
static_assert(offsetof(KxComponentEntry, currentUpvVersion) == 20, "component entry layout");
static_assert(offsetof(KxComponentEntry, expectedInstId) == 24, "component entry layout");
static_assert(offsetof(KxComponentEntry, expectedUpvVersion) == 28, "component entry layout");
static_assert(offsetof(KxComponentEntry, reserved32) == 32, "component entry layout");

static_assert(sizeof(KxSystemInfo) == kSystemInfoSize, "system information record size");
static_assert(offsetof(KxSystemInfo, size) == 0, "record layout");
static_assert(offsetof(KxSystemInfo, reserved4) == 4, "record layout");
static_assert(offsetof(KxSystemInfo, firmwareVersion) == 8, "record layout");
static_assert(offsetof(KxSystemInfo, reserved16) == 16, "record layout");
static_assert(offsetof(KxSystemInfo, chipsetVersion) == 24, "record layout");
static_assert(offsetof(KxSystemInfo, globalChipId) == 28, "record layout");
static_assert(offsetof(KxSystemInfo, systemManufacturer) == 32, "record layout");
static_assert(offsetof(KxSystemInfo, kxbxFwuConfig) == 64, "record layout");
static_assert(offsetof(KxSystemInfo, capabilities) == 68, "record layout");
static_assert(offsetof(KxSystemInfo, enabledCapabilities) == 72, "record layout");
static_assert(offsetof(KxSystemInfo, reserved76) == 76, "record layout");
static_assert(offsetof(KxSystemInfo, kxbxVersion) == 92, "record layout");
static_assert(offsetof(KxSystemInfo, reserved100) == 100, "record layout");
static_assert(offsetof(KxSystemInfo, platformAttributes) == 104, "record layout");
static_assert(offsetof(KxSystemInfo, oemId) == 108, "record layout");
static_assert(offsetof(KxSystemInfo, firmwareSize) == 124, "record layout");
static_assert(offsetof(KxSystemInfo, reserved126) == 126, "record layout");
static_assert(offsetof(KxSystemInfo, criticalHotfixDescriptor) == 130, "record layout");
static_assert(offsetof(KxSystemInfo, reserved134) == 134, "record layout");
static_assert(offsetof(KxSystemInfo, components) == 256, "record layout");

// A record as the provider hands it to the discovery library: all zero but the size field.
inline KxSystemInfo makeBlankRecord() {
    KxSystemInfo record{};
    record.size = kSystemInfoSize;
    return record;
}

} // namespace kx
