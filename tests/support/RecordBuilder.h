#pragma once

// Builds crafted records byte by byte at raw offsets, independently of the struct's member
// layout, so that a wrong offset in the record definition shows up as a wrong value.

#include "KxSystemInfo.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace kxtest {

class RecordBuilder {
public:
    RecordBuilder() : record_(kx::makeBlankRecord()) {}

    RecordBuilder& put16(std::size_t offset, std::uint16_t value) {
        return putLittleEndian(offset, value, 2);
    }
    RecordBuilder& put32(std::size_t offset, std::uint32_t value) {
        return putLittleEndian(offset, value, 4);
    }
    RecordBuilder& putVersion(std::size_t offset, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                              std::uint16_t d) {
        return put16(offset, a).put16(offset + 2, b).put16(offset + 4, c).put16(offset + 6, d);
    }
    RecordBuilder& putBytes(std::size_t offset, std::string_view bytes) {
        std::memcpy(raw() + offset, bytes.data(), bytes.size());
        return *this;
    }
    RecordBuilder& fill(std::size_t offset, std::size_t count, unsigned char value) {
        std::memset(raw() + offset, value, count);
        return *this;
    }

    // Component entry index: code bytes, then the fields at their raw entry offsets.
    static constexpr std::size_t entryOffset(std::size_t index) { return 256 + 48 * index; }
    RecordBuilder& putEntry(std::size_t index, std::string_view code, std::uint32_t flags,
                            std::uint16_t version0, std::uint32_t currentInstId,
                            std::uint32_t currentUpv, std::uint32_t expectedInstId,
                            std::uint32_t expectedUpv) {
        const std::size_t at = entryOffset(index);
        return putBytes(at, code)
            .put32(at + 4, flags)
            .putVersion(at + 8, version0, 1, 2, 3)
            .put32(at + 16, currentInstId)
            .put32(at + 20, currentUpv)
            .put32(at + 24, expectedInstId)
            .put32(at + 28, expectedUpv);
    }

    const kx::KxSystemInfo& record() const { return record_; }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(&record_); }

private:
    unsigned char* raw() { return reinterpret_cast<unsigned char*>(&record_); }
    RecordBuilder& putLittleEndian(std::size_t offset, std::uint32_t value, std::size_t width) {
        for (std::size_t index = 0; index < width; ++index) {
            raw()[offset + index] = static_cast<unsigned char>((value >> (8 * index)) & 0xFFu);
        }
        return *this;
    }

    kx::KxSystemInfo record_;
};

} // namespace kxtest
