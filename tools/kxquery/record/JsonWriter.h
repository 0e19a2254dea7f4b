#pragma once

// JSON written member by member, byte for byte as nlohmann's dump(2) writes the same document
// (two spaces a level, every array and object expanded, "[]" and "{}" when empty), without
// building the document first: the views' JSON costs a tree of nlohmann objects otherwise.

#include <cstddef>
#include <ostream>
#include <string_view>
#include <vector>

namespace kxquery {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // name is one of the documents' own member names: ASCII with nothing to escape.
    void key(std::string_view name);
    // A member name of any bytes, such as a key someone asked for: escaped as text() escapes.
    void anyKey(std::string_view name);
    // Bytes that are not valid UTF-8 become U+FFFD, as with nlohmann's replace handler.
    void text(std::string_view content);
    void number(std::size_t value);
    void boolean(bool flag);
    void null();

private:
    void beforeValue();
    void escaped(std::string_view content);
    void newLine();
    void close(char bracket);

    std::ostream& out_;
    std::vector<bool> empty_; // for each open array or object: whether it has no member yet
    bool afterKey_ = false;
};

} // namespace kxquery
