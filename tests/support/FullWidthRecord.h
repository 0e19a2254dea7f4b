/*
 * The function below fills a record through RecordBuilder and, next to each value it sets, stores
 * the key and the text a reader of that record has to give back. The record and the list must be
 * kept in step: a value set without its pair goes unchecked, and a pair without its value asks for
 * something the record does not hold. The list has 30 pairs, 12 for the fields of the system and 6
 * for each of three entries. They are in the order of filling, not of offsets.
 */
#pragma once

// One record in which every field the provider reads holds a value that uses all of its bytes,
// no two alike, on the builder's background: a field read narrower, wider or shifted by any
// amount gives another text. With the key of each field and the text it must give.

#include "RecordBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kxtest {

struct ExpectedValue {
    std::string key;
    std::string text;
};

struct FullWidthRecord {
    RecordBuilder builder;
    std::vector<ExpectedValue> values;
};

inline FullWidthRecord fullWidthRecord() {
    FullWidthRecord result;
    // Both names refer into result, so filling them fills what is returned.
    RecordBuilder& builder = result.builder;
    std::vector<ExpectedValue>& values = result.values;
    // The parts are joined in decimal: 0x1112, 0x1314, 0x1516, 0x1718 give "4370.4884.5398.5912".
    const auto version = [](std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(c) + "." +
               std::to_string(d);
    };

    // All but the last value have their top bit set, so reading one as signed would give a
    // negative number. FirmwareSize gets a 16-bit value, 0xD1D2, which is 53714.
    const struct {
        Field field;
        const char* key;
        std::uint32_t value;
    } integers[] = {
        {Field::Capabilities, "KX_System.Capabilities", 0xC1C2C3C4u},
        {Field::ChipsetVersion, "KX_System.ChipsetVersion", 0xB1B2B3B4u},
        {Field::EnabledCapabilities, "KX_System.EnabledCapabilities", 0xA1A2A3A4u},
        {Field::FirmwareSize, "KX_System.FWSize", 0xD1D2u},
        {Field::CriticalHotfixDescriptor, "KX_System.CriticalHotfixDescriptor", 0x91929394u},
        {Field::KxbxFwuConfig, "KX_System.KXBxFwuConfig", 0xE1E2E3E4u},
        {Field::GlobalChipId, "KX_System.GlobalChipId", 0xF1F2F3F4u},
        {Field::PlatformAttributes, "KX_System.PlatformAttributes", 0x71727374u},
    };
    for (const auto& integer : integers) {
        builder.set(integer.field, integer.value);
        values.push_back({integer.key, std::to_string(integer.value)});
    }
    builder.setVersion(Field::FirmwareVersion, 0x1112, 0x1314, 0x1516, 0x1718);
    values.push_back({"KX_System.FWVersion", version(0x1112, 0x1314, 0x1516, 0x1718)});
    builder.setVersion(Field::KxbxVersion, 0x2122, 0x2324, 0x2526, 0x2728);
    values.push_back({"KX_System.KXBxVersion", version(0x2122, 0x2324, 0x2526, 0x2728)});
    // The first three groups of the text are little-endian numbers, so 31 32 33 34 reads 34333231;
    // the last two groups keep the order of the bytes.
    builder.setBytes(Field::OemId,
                     "\x31\x32\x33\x34\x35\x36\x37\x38\x39\x3a\x3b\x3c\x3d\x3e\x3f\x40");
    values.push_back({"KX_System.OEMId", "34333231-3635-3837-393a-3b3c3d3e3f40"});
    // Exactly 32 characters, so no NUL ends the text and a reader has to stop at the width of the
    // field.
    const std::string manufacturer = "Manufacturer filling 32 bytes.!?";
    builder.setBytes(Field::SystemManufacturer, manufacturer);
    values.push_back({"KX_System.SystemManufacturer", manufacturer});

    // The code in the record and the name in the key differ for WCO$, which is asked for as .WCOD.
    // The three codes are distinct, so no entry hides another.
    const struct {
        const char* code;
        const char* keyText;
    } entries[] = {{"MDMV", ".MDMV"}, {"WCO$", ".WCOD"}, {"LOCL", ".LOCL"}};
    const struct {
        EntryField field;
        const char* keyText;
    } entryIntegers[] = {
        {EntryField::Flags, ".Flags"},
        {EntryField::CurrentInstId, ".CurrentInstId"},
        {EntryField::CurrentUpvVersion, ".CurrentUpvVer"},
        {EntryField::ExpectedInstId, ".ExpectedInstId"},
        {EntryField::ExpectedUpvVersion, ".ExpectedUpvVer"},
    };
    for (std::uint32_t entry = 0; entry < std::size(entries); ++entry) {
        const std::string prefix = std::string("KX_System.Firmware") + entries[entry].keyText;
        builder.setEntryCode(entry, entries[entry].code);
        for (std::uint32_t index = 0; index < std::size(entryIntegers); ++index) {
            // Entry 1 with index 2 gives 0x41424344 + 0x10101010 + 0x08080808 = 0x595A5B5C. No
            // byte carries into the next, up to the largest value, 0x71727374.
            const std::uint32_t value = 0x41424344u + 0x10101010u * entry + 0x04040404u * index;
            builder.setEntry(entry, entryIntegers[index].field, value);
            values.push_back({prefix + entryIntegers[index].keyText, std::to_string(value)});
        }
        // The sum is computed in 32 bits and cast back to 16. Nothing is lost, as the largest is
        // 0x5758 + 0x2020 = 0x7778; a further entry or a higher base must stay within 0xFFFF.
        const auto part = [entry](std::uint16_t base) {
            return static_cast<std::uint16_t>(base + 0x1010 * entry);
        };
        builder.setEntryVersion(entry, part(0x5152), part(0x5354), part(0x5556), part(0x5758));
        values.push_back(
            {prefix + ".FwVer", version(part(0x5152), part(0x5354), part(0x5556), part(0x5758))});
    }
    return result;
}

} // namespace kxtest
