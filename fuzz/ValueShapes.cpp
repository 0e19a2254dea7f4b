/*
 * Judges a finished text against one text form and answers only yes or no, keeping no state
 * between calls. hasShape picks the check by form. Plain decimals and the four version parts share
 * one bounded number parser, while identifiers and free text are tested by length and characters.
 */
#include "ValueShapes.h"

#include <cstdint>

namespace kxfuzz {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits with no leading zero, and its value no larger than limit.
bool isDecimalUpTo(std::string_view text, std::uint64_t limit) {
    // Ten digits at most keep the 64-bit sum from overflowing, so 4294967296 is computed exactly
    // and then refused by isDecimal's limit. "0" passes, "00" does not.
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!isDigit(c)) {
            return false;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value <= limit;
}

} // namespace

bool isDecimal(std::string_view text) {
    return isDecimalUpTo(text, 0xFFFFFFFFu);
}

bool isVersion(std::string_view text) {
    for (int part = 0; part < 4; ++part) {
        const std::size_t dot = text.find('.');
        const bool last = part == 3;
        // A dot must follow parts 0 to 2 and none may follow part 3: "1.2.3" fails at part 2,
        // "1.2.3.4.5" at part 3.
        if (last != (dot == std::string_view::npos)) {
            return false;
        }
        if (!isDecimalUpTo(text.substr(0, dot), 0xFFFF)) {
            return false;
        }
        text = last ? std::string_view() : text.substr(dot + 1);
    }
    return true;
}

bool isIdentifier(std::string_view text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        const bool hyphen = index == 8 || index == 13 || index == 18 || index == 23;
        const bool hex = isDigit(c) || (c >= 'a' && c <= 'f');
        if (hyphen ? c != '-' : !hex) {
            return false;
        }
    }
    return true;
}

bool isManufacturerText(std::string_view text) {
    return text.size() <= 32 && text.find('\0') == std::string_view::npos;
}

bool hasShape(std::string_view text, kx::TextForm form) {
    switch (form) {
    case kx::TextForm::Decimal:
        return isDecimal(text);
    case kx::TextForm::Version:
        return isVersion(text);
    case kx::TextForm::Identifier:
        return isIdentifier(text);
    case kx::TextForm::Text:
        return isManufacturerText(text);
    }
    return false;
}

} // namespace kxfuzz
