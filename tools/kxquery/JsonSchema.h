#pragma once

// The structure of the JSON documents that kxquery --explain --json and --compare --json
// print, written down once. The writers (RecordJson.cpp) take the member names from here,
// --help shows the structures as text made from these tables, and the tests hold both the
// writers' output and the README's description to them.
//
//   shapeText(*findShape(kFieldShape))  // {"offset", "width", "name", "hex", "read"}

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kxquery::json {

// The member names, as the writers use them.
inline constexpr char kCode[] = "code";
inline constexpr char kCodeHex[] = "codeHex";
inline constexpr char kComponents[] = "components";
inline constexpr char kDifferingOffsets[] = "differingOffsets";
inline constexpr char kEqual[] = "equal";
inline constexpr char kFields[] = "fields";
inline constexpr char kFiles[] = "files";
inline constexpr char kHex[] = "hex";
inline constexpr char kIndex[] = "index";
inline constexpr char kKey[] = "key";
inline constexpr char kName[] = "name";
inline constexpr char kNote[] = "note";
inline constexpr char kOffset[] = "offset";
inline constexpr char kRead[] = "read";
inline constexpr char kRecords[] = "records";
inline constexpr char kStatus[] = "status";
inline constexpr char kValue[] = "value";
inline constexpr char kWidth[] = "width";

// The shapes' names. The two documents and the shapes described on their own are in capitals,
// as the help text and the README write them; OFFSET is a number, no shape of its own.
inline constexpr std::string_view kExplainDocument = "EXPLAIN";
inline constexpr std::string_view kCompareDocument = "COMPARE";
inline constexpr std::string_view kFieldShape = "FIELD";
inline constexpr std::string_view kEntryShape = "ENTRY";
inline constexpr std::string_view kChangeShape = "CHANGE";
inline constexpr std::string_view kOffsetValue = "OFFSET";
inline constexpr std::string_view kComponentShape = "component";
inline constexpr std::string_view kComponentChangeShape = "component change";
inline constexpr std::string_view kSideShape = "side";

// What a member holds: a value of its own, an array of one shape, a pair of one shape (one for
// each record compared), or, with no name, the members of another shape in its place.
enum class Holds { Value, ArrayOf, PairOf, MembersOf };

struct Member {
    std::string_view name;
    Holds holds = Holds::Value;
    std::string_view shape = {};       // of the elements, or of the members taken in
    std::string_view presentWhen = {}; // empty for a member that is always there
};

struct MemberList {
    const Member* first;
    std::size_t size;

    constexpr const Member* begin() const { return first; }
    constexpr const Member* end() const { return first + size; }
};

template <std::size_t N> constexpr MemberList listOf(const Member (&members)[N]) {
    return {members, N};
}

enum class Written {
    ByName, // its name where it is used, its members described on their own
    InPlace // its members wherever it is used
};

struct Shape {
    std::string_view name;
    Written written;
    MemberList members;
    std::string_view remark = {}; // what the members alone do not say, or empty
};

inline constexpr Member kFieldMembers[] = {
    {kOffset},
    {kWidth},
    {kName},
    {kHex},
    {kRead},
    {kKey, Holds::Value, {}, "where a key selects the field"},
    {kValue, Holds::Value, {}, "where a key selects the field"},
    {kNote, Holds::Value, {}, "where there is one"},
};
inline constexpr Member kEntryMembers[] = {{kCode}, {kCodeHex}, {kStatus}, {kNote}};
inline constexpr Member kComponentMembers[] = {{kIndex},
                                               {kOffset},
                                               {{}, Holds::MembersOf, kEntryShape},
                                               {kFields, Holds::ArrayOf, kFieldShape}};
inline constexpr Member kExplainMembers[] = {{kFields, Holds::ArrayOf, kFieldShape},
                                             {kComponents, Holds::ArrayOf, kComponentShape}};

inline constexpr Member kSideMembers[] = {{kHex}, {kKey}, {kValue}};
inline constexpr Member kChangeMembers[] = {{kOffset},
                                            {kWidth},
                                            {kName},
                                            {kDifferingOffsets, Holds::ArrayOf, kOffsetValue},
                                            {kRecords, Holds::PairOf, kSideShape}};
inline constexpr Member kComponentChangeMembers[] = {{kIndex},
                                                     {kOffset},
                                                     {kRecords, Holds::PairOf, kEntryShape},
                                                     {kFields, Holds::ArrayOf, kChangeShape}};
inline constexpr Member kCompareMembers[] = {{kEqual},
                                             {kFiles},
                                             {kFields, Holds::ArrayOf, kChangeShape},
                                             {kComponents, Holds::ArrayOf, kComponentChangeShape}};

inline constexpr Shape kShapes[] = {
    {kExplainDocument, Written::InPlace, listOf(kExplainMembers)},
    {kFieldShape, Written::ByName, listOf(kFieldMembers)},
    {kComponentShape, Written::InPlace, listOf(kComponentMembers)},
    {kEntryShape, Written::ByName, listOf(kEntryMembers)},
    {kCompareDocument, Written::InPlace, listOf(kCompareMembers)},
    {kChangeShape, Written::ByName, listOf(kChangeMembers),
     "key and value null where no key selects the field"},
    {kSideShape, Written::InPlace, listOf(kSideMembers)},
    {kComponentChangeShape, Written::InPlace, listOf(kComponentChangeMembers)},
};

// Whether the table describes a shape of that name.
constexpr bool isDescribed(std::string_view name) {
    for (const Shape& shape : kShapes) {
        if (shape.name == name) {
            return true;
        }
    }
    return false;
}

// Whether every shape a member names is in the table, OFFSET aside, and every member but one
// that takes in another shape's members has a name.
constexpr bool namesResolve() {
    for (const Shape& shape : kShapes) {
        for (const Member& member : shape.members) {
            const bool known = member.holds == Holds::Value || isDescribed(member.shape) ||
                               (member.holds == Holds::ArrayOf && member.shape == kOffsetValue);
            if (!known || member.name.empty() != (member.holds == Holds::MembersOf)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(namesResolve(), "every shape a member names is described");

// The shape of that name, or null (for OFFSET, say).
const Shape* findShape(std::string_view name);

// The members that are always there, as the help text and the README write a shape:
// {"offset", "width", "fields": [FIELD...], "records": [ENTRY, ENTRY], ...}.
std::string shapeText(const Shape& shape);

// The members that are there only sometimes, each name between quote marks, with when:
// "key" and "value" where a key selects the field and "note" where there is one. Empty for a
// shape without such members.
std::string occasionalMembersText(const Shape& shape, std::string_view quote);

// The shapes written by name in a document, at any depth, in the order of their first use.
std::vector<const Shape*> namedShapesOf(const Shape& document);

} // namespace kxquery::json
