#include "JsonSchema.h"

#include "EntryStatus.h"
#include "HelpText.h"
#include "OwnedFile.h"
#include "RecordBuilder.h"
#include "RecordExplain.h"
#include "RecordJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace json = kxquery::json;
using kxtest::EntryField;
using kxtest::Field;
using kxtest::RecordBuilder;
using Json = nlohmann::ordered_json;

// The members of a shape as an object holds them, those taken in from another shape in place.
std::vector<json::Member> flatMembers(const json::Shape& shape) {
    std::vector<json::Member> members;
    for (const json::Member& member : shape.members) {
        if (member.holds == json::Holds::MembersOf) {
            const std::vector<json::Member> taken = flatMembers(*json::findShape(member.shape));
            members.insert(members.end(), taken.begin(), taken.end());
        } else {
            members.push_back(member);
        }
    }
    return members;
}

// Holds a writer's output to the tables: each object has the shape's members in its order,
// every member that is always there and no other, and each array or pair holds its shape.
// seen collects "shape.member" for every member met, to show that the output used them all.
class SchemaCheck {
public:
    void object(const Json& value, const json::Shape& shape, const std::string& where) {
        ASSERT_TRUE(value.is_object()) << where;
        const std::vector<json::Member> members = flatMembers(shape);
        auto next = members.begin();
        for (const auto& [name, element] : value.items()) {
            while (next != members.end() && next->name != name && !next->presentWhen.empty()) {
                ++next;
            }
            ASSERT_TRUE(next != members.end() && next->name == name)
                << where << ": \"" << name << "\" out of place or not in " << shape.name;
            seen.insert(std::string(shape.name) + "." + name);
            member(element, *next, where + "." + name);
            ++next;
        }
        for (; next != members.end(); ++next) {
            EXPECT_FALSE(next->presentWhen.empty()) << where << ": no \"" << next->name << '"';
        }
    }

    std::set<std::string> seen;

private:
    void member(const Json& value, const json::Member& member, const std::string& where) {
        const json::Shape* shape = json::findShape(member.shape);
        if (member.holds == json::Holds::Value) {
            return;
        }
        ASSERT_TRUE(value.is_array()) << where;
        if (member.holds == json::Holds::PairOf) {
            EXPECT_EQ(value.size(), 2u) << where;
        }
        for (const Json& element : value) {
            if (shape == nullptr) {
                EXPECT_TRUE(element.is_number_unsigned()) << where; // an OFFSET
            } else {
                object(element, *shape, where + "[]");
            }
        }
    }
};

// Every "shape.member" a document can hold, at any depth.
void allMembers(const json::Shape& shape, std::set<std::string>& names) {
    for (const json::Member& member : flatMembers(shape)) {
        names.insert(std::string(shape.name) + "." + std::string(member.name));
        if (const json::Shape* used = json::findShape(member.shape)) {
            allMembers(*used, names);
        }
    }
}

// A record whose views hold every member: a selected field with a note (the manufacturer
// without NUL), every entry status, and against its copy a changed field and entry.
RecordBuilder everyMember() {
    return RecordBuilder::blank()
        .setText(Field::SystemManufacturer, std::string(32, 'M'))
        .putEntry(0, "LOCL", 9, 5, 1, 2, 3, 4)
        .putEntry(1, "LOCL", 10, 6, 1, 2, 3, 4)
        .putEntry(2, "WCOD", 11, 7, 1, 2, 3, 4);
}

void checkDocument(const std::string& text, std::string_view document) {
    SchemaCheck check;
    check.object(Json::parse(text), *json::findShape(document), std::string(document));
    std::set<std::string> expected;
    allMembers(*json::findShape(document), expected);
    EXPECT_EQ(check.seen, expected);
}

TEST(JsonSchema, TheExplainJsonHoldsItsDocumentsStructure) {
    std::ostringstream out;
    kxquery::writeRecordJson(kxquery::explainRecord(everyMember().record()), out);
    checkDocument(out.str(), json::kExplainDocument);
}

TEST(JsonSchema, TheCompareJsonHoldsItsDocumentsStructure) {
    RecordBuilder second = everyMember();
    second.set(Field::Capabilities, 8).putEntry(3, "MDMV", 1, 1, 1, 1, 1, 1);
    second.setEntry(1, EntryField::Flags, 12);
    std::ostringstream out;
    kxquery::writeDifferenceJson(kxquery::compareRecords(everyMember().record(), second.record()),
                                 {"a.record", "b.record"}, out);
    checkDocument(out.str(), json::kCompareDocument);
}

std::string readmeText() {
    const kxtools::OwnedFile file = kxtools::openFile(KX_README_FILE, "rb");
    EXPECT_NE(file, nullptr) << KX_README_FILE;
    std::string text;
    char block[4096];
    for (std::size_t length = 0;
         file && (length = std::fread(block, 1, sizeof block, file.get())) > 0;) {
        text.append(block, length);
    }
    return text;
}

// Runs of blanks and line ends as one space: the prose wraps wherever its lines end.
std::string unwrapped(const std::string& text) {
    std::string out;
    for (const char character : text) {
        const bool blank = character == ' ' || character == '\n' || character == '\r';
        if (!blank) {
            out.push_back(character);
        } else if (!out.empty() && out.back() != ' ') {
            out.push_back(' ');
        }
    }
    return out;
}

// What a description of the documents must say, in its own marks: the README sets code in
// backticks and writes "FIELD is", the help text "FIELD:".
std::vector<std::string> descriptions(std::string_view code, std::string_view is) {
    const std::string mark(code);
    std::vector<std::string> texts{kxquery::statusWordList(code)};
    for (const std::string_view document : {json::kExplainDocument, json::kCompareDocument}) {
        const json::Shape& shape = *json::findShape(document);
        texts.push_back(mark + json::shapeText(shape) + mark);
        for (const json::Shape* named : json::namedShapesOf(shape)) {
            texts.push_back(std::string(named->name) + std::string(is) + mark +
                            json::shapeText(*named) + mark);
            const std::string occasional = json::occasionalMembersText(*named, code);
            if (!occasional.empty()) {
                texts.push_back(occasional);
            }
        }
    }
    return texts;
}

TEST(JsonSchema, TheReadmeAndTheHelpDescribeTheTables) {
    const std::pair<std::string, std::vector<std::string>> documents[] = {
        {unwrapped(readmeText()), descriptions("`", " is ")},
        {unwrapped(kxquery::helpFooter()), descriptions("", ": ")},
    };
    for (const auto& [text, expected] : documents) {
        for (const std::string& description : expected) {
            EXPECT_NE(text.find(description), std::string::npos) << description;
        }
    }
}

// The help's descriptions as a reader gets them, written out here rather than made from the
// tables the help is made from: a shape the help leaves undefined, or a member without the
// condition under which it is there, shows only against the text itself.
TEST(JsonSchema, TheHelpDescribesEachDocumentInFull) {
    const std::string help = unwrapped(kxquery::helpFooter());
    const char* const descriptions[] = {
        "--json: {\"fields\": [FIELD...], \"components\": [{\"index\", \"offset\", \"code\", "
        "\"codeHex\", \"status\", \"note\", \"fields\": [FIELD...]}...]}; FIELD: {\"offset\", "
        "\"width\", \"name\", \"hex\", \"read\"}, with \"key\" and \"value\" where a key selects "
        "the field and \"note\" where there is one; status: selected, shadowed, misspelled, empty "
        "or unknown.",
        "--json: {\"equal\", \"files\", \"fields\": [CHANGE...], \"components\": [{\"index\", "
        "\"offset\", \"records\": [ENTRY, ENTRY], \"fields\": [CHANGE...]}...]}; CHANGE: "
        "{\"offset\", \"width\", \"name\", \"differingOffsets\": [OFFSET...], \"records\": "
        "[{\"hex\", \"key\", \"value\"}, {...}]}, key and value null where no key selects the "
        "field; ENTRY: {\"code\", \"codeHex\", \"status\", \"note\"}.",
    };
    for (const char* description : descriptions) {
        EXPECT_NE(help.find(description), std::string::npos) << description << "\n\n" << help;
    }
}

} // namespace
