#include "TextForms.h"

#include <boost/format.hpp>

#include <algorithm>
#include <charconv>
#include <locale>

namespace kx {
namespace {

// Longest decimal text of a 32-bit value.
constexpr std::size_t kMaxDecimalDigits = 10;

void appendDecimal(std::string& out, std::uint32_t value) {
    char digits[kMaxDecimalDigits];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

const char kIdentifierFormat[] = "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x";

// Boost.Format given a locale imbues it into its stream twice for each of the eleven arguments,
// which costs more than all the rest of the formatting. Its default configuration writes with
// the global locale, so only a host that installed another one pays for the classic locale.
boost::format identifierFormat() {
    if (std::locale() == std::locale::classic()) {
        // Parsed once: a copy of the parsed format, still in the default configuration, costs
        // less than parsing the string again on every query.
        static const boost::format parsed(kIdentifierFormat);
        return parsed;
    }
    return boost::format(kIdentifierFormat, std::locale::classic());
}

} // namespace

// std::to_chars writes exactly what a stream with the classic locale writes, and ignores the
// global locale by definition.
std::string formatDecimal(std::uint32_t value) {
    std::string out;
    appendDecimal(out, value);
    return out;
}

// Built in place: most versions fit the string's own buffer, where reserving room for the
// longest one would take it from the heap on every query.
std::string formatVersion(const unsigned char* quad) {
    std::string out;
    for (std::size_t part = 0; part < 4; ++part) {
        if (part != 0) {
            out.push_back('.');
        }
        appendDecimal(out, readLe16(quad + 2 * part));
    }
    return out;
}

std::string formatIdentifier(const unsigned char* identifier) {
    // Every argument is passed as unsigned int: a raw byte would be printed as a character.
    boost::format format = identifierFormat();
    format % readLe32(identifier) % static_cast<unsigned>(readLe16(identifier + 4)) %
        static_cast<unsigned>(readLe16(identifier + 6));
    for (std::size_t index = 8; index < sizeof(KxIdentifier); ++index) {
        format % static_cast<unsigned>(identifier[index]);
    }
    return format.str();
}

std::string formatText(const unsigned char* bytes, std::size_t width) {
    const unsigned char* end = std::find(bytes, bytes + width, '\0');
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes));
}

std::string formatField(const unsigned char* base, FieldSpan field, TextForm form) {
    const unsigned char* bytes = base + field.offset;
    switch (form) {
    case TextForm::Decimal:
        return formatDecimal(field.width == 2 ? readLe16(bytes) : readLe32(bytes));
    case TextForm::Version:
        return formatVersion(bytes);
    case TextForm::Identifier:
        return formatIdentifier(bytes);
    case TextForm::Text:
        return formatText(bytes, field.width);
    }
    return std::string();
}

} // namespace kx
