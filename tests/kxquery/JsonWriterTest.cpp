#include "tools/kxquery/record/JsonWriter.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

using Json = nlohmann::ordered_json;
using namespace std::string_literals;

// The same document built by nlohmann and dumped: the layout the schema and the scripts know.
std::string dumped(const Json& json) {
    // Indents by two spaces and leaves valid UTF-8 unescaped. The replace handler matters: by
    // default dump throws on bytes that are not UTF-8, and here it puts U+FFFD in their place. The
    // ordered type keeps keys in insertion order, where plain json would sort them.
    return json.dump(2, ' ', false, Json::error_handler_t::replace);
}

std::string written(const std::function<void(kxquery::JsonWriter&)>& write) {
    std::ostringstream out;
    kxquery::JsonWriter json(out);
    write(json);
    return out.str();
}

TEST(JsonWriter, WritesTheBytesNlohmannDumpsForTheSameDocument) {
    using Writer = kxquery::JsonWriter;
    const struct {
        const char* what;
        Json document;
        std::function<void(Writer&)> write;
    } cases[] = {
        {"an empty object", Json::object(),
         [](Writer& json) {
             json.beginObject();
             json.endObject();
         }},
        {"an empty array in an object", Json{{"fields", Json::array()}},
         [](Writer& json) {
             json.beginObject();
             json.key("fields");
             json.beginArray();
             json.endArray();
             json.endObject();
         }},
        {"every kind of value, nested",
         Json{{"equal", false},
              {"offset", 4294967295u},
              {"zero", 0u},
              {"key", nullptr},
              {"list", Json::array({1u, Json{{"read", true}}, Json::object(), "x"})}},
         [](Writer& json) {
             json.beginObject();
             json.key("equal");
             json.boolean(false);
             json.key("offset");
             json.number(4294967295u);
             json.key("zero");
             json.number(0u);
             json.key("key");
             json.null();
             json.key("list");
             json.beginArray();
             json.number(1u);
             json.beginObject();
             json.key("read");
             json.boolean(true);
             json.endObject();
             json.beginObject();
             json.endObject();
             json.text("x");
             json.endArray();
             json.endObject();
         }},
        {"strings to escape and bytes that are not UTF-8",
         Json::array(
             {"\"\\\b\f\n\r\t\x01\x1f\x7f"s, "a\0b"s, "Caf\xc3\xa9"s, "\xff\xc3 \xe2\x82"s}),
         [](Writer& json) {
             json.beginArray();
             json.text("\"\\\b\f\n\r\t\x01\x1f\x7f"s);
             json.text("a\0b"s);
             json.text("Caf\xc3\xa9"s);
             json.text("\xff\xc3 \xe2\x82"s);
             json.endArray();
         }},
        {"member names to escape and bytes that are not UTF-8",
         Json{{"quo\"te\\", nullptr}, {"Caf\xe9", "x"}, {"\xff\xc3", Json::object()}},
         [](Writer& json) {
             json.beginObject();
             json.anyKey("quo\"te\\");
             json.null();
             json.anyKey("Caf\xe9");
             json.text("x");
             json.anyKey("\xff\xc3");
             json.beginObject();
             json.endObject();
             json.endObject();
         }},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written(c.write), dumped(c.document)) << c.what;
    }
}

} // namespace
