#include "JsonWriter.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <string>

namespace kxquery {

// A member or an element starts on a line of its own, after a comma unless it is the first.
void JsonWriter::newLine() {
    if (!empty_.back()) {
        out_ << ',';
    }
    empty_.back() = false;
    out_ << '\n' << std::string(2 * empty_.size(), ' ');
}

void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
    } else if (!empty_.empty()) {
        newLine();
    }
}

void JsonWriter::close(char bracket) {
    const bool wasEmpty = empty_.back();
    empty_.pop_back();
    if (!wasEmpty) {
        out_ << '\n' << std::string(2 * empty_.size(), ' ');
    }
    out_ << bracket;
}

void JsonWriter::beginObject() {
    beforeValue();
    out_ << '{';
    empty_.push_back(true);
}

void JsonWriter::endObject() {
    close('}');
}

void JsonWriter::beginArray() {
    beforeValue();
    out_ << '[';
    empty_.push_back(true);
}

void JsonWriter::endArray() {
    close(']');
}

void JsonWriter::key(std::string_view name) {
    newLine();
    out_ << '"' << name << "\": ";
    afterKey_ = true;
}

// nlohmann's own escaping, so that the text is exactly what its document would hold.
void JsonWriter::escaped(std::string_view content) {
    out_ << nlohmann::json(content).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonWriter::anyKey(std::string_view name) {
    newLine();
    escaped(name);
    out_ << ": ";
    afterKey_ = true;
}

void JsonWriter::text(std::string_view content) {
    beforeValue();
    escaped(content);
}

// std::to_chars, because the stream's locale might group digits.
void JsonWriter::number(std::size_t value) {
    beforeValue();
    char digits[20];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out_.write(digits, result.ptr - digits);
}

void JsonWriter::boolean(bool flag) {
    beforeValue();
    out_ << (flag ? "true" : "false");
}

void JsonWriter::null() {
    beforeValue();
    out_ << "null";
}

} // namespace kxquery
