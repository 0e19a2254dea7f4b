#pragma once

// Builds crafted records with fields set by name. The names map to offsets and widths in a
// table of this file's own, written from the record's documented layout and not from the
// production struct, so that a wrong offset or width there shows up as a wrong value here.
//
// Every byte that no setter writes carries a background that is neither zero nor the same
// as its neighbours, in the reserved ranges, beside each field and in the unused parts of the
// component entries alike: a field read at the wrong offset or width then gives a wrong text
// instead of hiding among zeros. Tests about the bytes themselves, the unread ones included,
// start from blank() instead and write those ranges through the Reserved names.

#include "provider/interface/KxSystemInfo.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kxtest {

enum class Field {
    Size,
    FirmwareVersion,
    ChipsetVersion,
    GlobalChipId,
    SystemManufacturer,
    KxbxFwuConfig,
    Capabilities,
    EnabledCapabilities,
    KxbxVersion,
    PlatformAttributes,
    OemId,
    FirmwareSize,
    CriticalHotfixDescriptor,
};

enum class EntryField {
    Code,
    Flags,
    FirmwareVersion,
    CurrentInstId,
    CurrentUpvVersion,
    ExpectedInstId,
    ExpectedUpvVersion,
};

// The ranges between the fields, which the provider never reads, named by where they start.
enum class Reserved {
    At4,
    At16,
    At76,
    At100,
    At126,
    At134,
};

struct ByteSpan {
    std::size_t offset;
    std::size_t width;
};

namespace layout {

constexpr std::size_t kRecordSize = 448;
constexpr std::size_t kEntriesOffset = 256;
constexpr std::size_t kEntrySize = 48;
constexpr std::size_t kEntryCount = 4;

// In the order of Field.
inline constexpr std::array<ByteSpan, 13> kFields{{
    {0, 4},    // Size
    {8, 8},    // FirmwareVersion
    {24, 4},   // ChipsetVersion
    {28, 4},   // GlobalChipId
    {32, 32},  // SystemManufacturer
    {64, 4},   // KxbxFwuConfig
    {68, 4},   // Capabilities
    {72, 4},   // EnabledCapabilities
    {92, 8},   // KxbxVersion
    {104, 4},  // PlatformAttributes
    {108, 16}, // OemId
    {124, 2},  // FirmwareSize
    {130, 4},  // CriticalHotfixDescriptor
}};

// In the order of EntryField; offsets within one entry.
inline constexpr std::array<ByteSpan, 7> kEntryFields{{
    {0, 4},  // Code
    {4, 4},  // Flags
    {8, 8},  // FirmwareVersion
    {16, 4}, // CurrentInstId
    {20, 4}, // CurrentUpvVersion
    {24, 4}, // ExpectedInstId
    {28, 4}, // ExpectedUpvVersion
}};

// In the order of Reserved.
inline constexpr std::array<ByteSpan, 6> kReserved{{
    {4, 4},    // At4
    {16, 8},   // At16
    {76, 16},  // At76
    {100, 4},  // At100
    {126, 4},  // At126
    {134, 122} // At134
}};

// The one unread range of an entry, after its last field.
constexpr ByteSpan kEntryReserved{32, 16};

// Whether the spans together hold each byte of [0, size) exactly once: the tables above are
// typed from the documented layout, and a slip in one of them would leave a gap or an overlap.
template <std::size_t F, std::size_t R>
constexpr bool coverEachByteOnce(const std::array<ByteSpan, F>& fields,
                                 const std::array<ByteSpan, R>& reserved, std::size_t size) {
    for (std::size_t offset = 0; offset < size; ++offset) {
        std::size_t holders = 0;
        for (const ByteSpan& at : fields) {
            holders += offset >= at.offset && offset < at.offset + at.width ? 1u : 0u;
        }
        for (const ByteSpan& at : reserved) {
            holders += offset >= at.offset && offset < at.offset + at.width ? 1u : 0u;
        }
        if (holders != 1) {
            return false;
        }
    }
    return true;
}

static_assert(coverEachByteOnce(kFields, kReserved, kEntriesOffset),
              "record fields and reserved ranges");
static_assert(coverEachByteOnce(kEntryFields, std::array<ByteSpan, 1>{{kEntryReserved}},
                                kEntrySize),
              "entry fields and reserved range");

constexpr ByteSpan span(Field field) {
    return kFields[static_cast<std::size_t>(field)];
}

constexpr ByteSpan span(Reserved range) {
    return kReserved[static_cast<std::size_t>(range)];
}

constexpr ByteSpan inEntry(std::size_t entry, ByteSpan within) {
    return {kEntriesOffset + kEntrySize * entry + within.offset, within.width};
}

constexpr ByteSpan span(std::size_t entry, EntryField field) {
    return inEntry(entry, kEntryFields[static_cast<std::size_t>(field)]);
}

// Never 0, never ASCII (so never a component code or a NUL that ends a text), never 0xFF
// (which tests use for their own neighbours), and different for offsets up to 126 apart.
constexpr unsigned char backgroundByte(std::size_t offset) {
    return static_cast<unsigned char>(0x80 + offset % 0x7F);
}

} // namespace layout

static_assert(sizeof(kx::KxSystemInfo) == layout::kRecordSize, "the record is 448 bytes");

class RecordBuilder {
public:
    // The background everywhere, and the size field set as the provider sets it.
    RecordBuilder() : record_() {
        for (std::size_t offset = 0; offset < layout::kRecordSize; ++offset) {
            raw()[offset] = layout::backgroundByte(offset);
        }
        set(Field::Size, static_cast<std::uint32_t>(layout::kRecordSize));
    }

    // Zero everywhere but the size field, as the provider hands the record to the discovery
    // library: for tests that show the bytes themselves.
    static RecordBuilder blank() {
        RecordBuilder builder;
        std::memset(builder.raw(), 0, layout::kRecordSize);
        return builder.set(Field::Size, static_cast<std::uint32_t>(layout::kRecordSize));
    }

    // An integer field of two or four bytes.
    RecordBuilder& set(Field field, std::uint32_t value) {
        return putInteger(layout::span(field), value);
    }
    RecordBuilder& setVersion(Field field, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                              std::uint16_t d) {
        return putVersion(layout::span(field), a, b, c, d);
    }
    // Exactly the field's width of raw bytes.
    RecordBuilder& setBytes(Field field, std::string_view bytes) {
        return putBytes(layout::span(field), bytes, bytes.size());
    }
    // A text as a discovery library writes it: NUL-filled to the end of the field.
    RecordBuilder& setText(Field field, std::string_view text) {
        const ByteSpan at = layout::span(field);
        std::string filled(text);
        filled.resize(std::max(at.width, text.size()), '\0');
        return putBytes(at, filled, at.width);
    }
    // count bytes of value on each side of the field.
    RecordBuilder& fillAround(Field field, std::size_t count, unsigned char value) {
        const ByteSpan at = layout::span(field);
        std::memset(raw() + at.offset - count, value, count);
        std::memset(raw() + at.offset + at.width, value, count);
        return *this;
    }

    // bytes from index on within a range the provider does not read.
    RecordBuilder& setReserved(Reserved range, std::size_t index, std::string_view bytes) {
        return putWithin(layout::span(range), index, bytes);
    }

    RecordBuilder& setEntry(std::size_t entry, EntryField field, std::uint32_t value) {
        return putInteger(entrySpan(entry, field), value);
    }
    RecordBuilder& setEntryCode(std::size_t entry, std::string_view code) {
        return putBytes(entrySpan(entry, EntryField::Code), code, 4);
    }
    RecordBuilder& setEntryVersion(std::size_t entry, std::uint16_t a, std::uint16_t b,
                                   std::uint16_t c, std::uint16_t d) {
        return putVersion(entrySpan(entry, EntryField::FirmwareVersion), a, b, c, d);
    }
    // Every field of an entry; its firmware version is version0.1.2.3.
    RecordBuilder& putEntry(std::size_t entry, std::string_view code, std::uint32_t flags,
                            std::uint16_t version0, std::uint32_t currentInstId,
                            std::uint32_t currentUpv, std::uint32_t expectedInstId,
                            std::uint32_t expectedUpv) {
        return setEntryCode(entry, code)
            .setEntry(entry, EntryField::Flags, flags)
            .setEntryVersion(entry, version0, 1, 2, 3)
            .setEntry(entry, EntryField::CurrentInstId, currentInstId)
            .setEntry(entry, EntryField::CurrentUpvVersion, currentUpv)
            .setEntry(entry, EntryField::ExpectedInstId, expectedInstId)
            .setEntry(entry, EntryField::ExpectedUpvVersion, expectedUpv);
    }

    // bytes from index on within the unread end of an entry.
    RecordBuilder& setEntryReserved(std::size_t entry, std::size_t index, std::string_view bytes) {
        checkEntry(entry);
        return putWithin(layout::inEntry(entry, layout::kEntryReserved), index, bytes);
    }

    const kx::KxSystemInfo& record() const { return record_; }
    const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(&record_); }
    const unsigned char* bytesOf(Field field) const { return bytes() + layout::span(field).offset; }

private:
    static void checkEntry(std::size_t entry) {
        if (entry >= layout::kEntryCount) {
            throw std::out_of_range("there are four component entries");
        }
    }
    static ByteSpan entrySpan(std::size_t entry, EntryField field) {
        checkEntry(entry);
        return layout::span(entry, field);
    }

    unsigned char* raw() { return reinterpret_cast<unsigned char*>(&record_); }

    RecordBuilder& putInteger(ByteSpan at, std::uint32_t value) {
        if ((at.width != 2 && at.width != 4) || (at.width == 2 && value > 0xFFFFu)) {
            throw std::invalid_argument("not an integer of this field's width");
        }
        for (std::size_t index = 0; index < at.width; ++index) {
            raw()[at.offset + index] = static_cast<unsigned char>((value >> (8 * index)) & 0xFFu);
        }
        return *this;
    }
    RecordBuilder& putVersion(ByteSpan at, std::uint16_t a, std::uint16_t b, std::uint16_t c,
                              std::uint16_t d) {
        if (at.width != 8) {
            throw std::invalid_argument("not a version field");
        }
        const std::uint16_t parts[] = {a, b, c, d};
        for (std::size_t index = 0; index < 4; ++index) {
            putInteger({at.offset + 2 * index, 2}, parts[index]);
        }
        return *this;
    }
    RecordBuilder& putBytes(ByteSpan at, std::string_view bytes, std::size_t width) {
        if (bytes.size() != width || width != at.width) {
            throw std::invalid_argument("not the field's width of bytes");
        }
        std::memcpy(raw() + at.offset, bytes.data(), bytes.size());
        return *this;
    }

    RecordBuilder& putWithin(ByteSpan range, std::size_t index, std::string_view bytes) {
        if (index > range.width || bytes.size() > range.width - index) {
            throw std::out_of_range("past the end of the reserved range");
        }
        std::memcpy(raw() + range.offset + index, bytes.data(), bytes.size());
        return *this;
    }

    kx::KxSystemInfo record_;
};

} // namespace kxtest
