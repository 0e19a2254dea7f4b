/*
 * Turns the shape tables of the header into text for readers. shapeText, memberText and reference
 * call one another until they reach a plain value or a shape written by name, so a shape written
 * in place must not contain itself. occasionalMembersText covers the members that this text leaves
 * out, and namedShapesOf finds the shapes that need a description of their own.
 */
#include "JsonSchema.h"

#include <algorithm>
#include <iterator>

namespace kxquery::json {
namespace {

std::string quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// How a shape is written where another uses it: by its name, or its members in full.
std::string reference(std::string_view name) {
    // A name outside the table, such as OFFSET, stands as it is.
    const Shape* shape = findShape(name);
    return shape == nullptr || shape->written == Written::ByName ? std::string(name)
                                                                 : shapeText(*shape);
}

std::string membersText(const MemberList& members);

std::string memberText(const Member& member) {
    switch (member.holds) {
    case Holds::Value:
        return quoted(member.name);
    case Holds::ArrayOf:
        return quoted(member.name) + ": [" + reference(member.shape) + "...]";
    case Holds::PairOf: {
        const Shape* shape = findShape(member.shape);
        // The members are spelled out only once: a pair of sides gives [{"hex", "key", "value"},
        // {...}], a pair of entries [ENTRY, ENTRY].
        const bool inPlace = shape != nullptr && shape->written == Written::InPlace;
        return quoted(member.name) + ": [" + reference(member.shape) + ", " +
               (inPlace ? std::string("{...}") : std::string(member.shape)) + "]";
    }
    case Holds::MembersOf:
        // Used without a null check: namesResolve has proved at compile time that the shape is in
        // the table.
        return membersText(findShape(member.shape)->members);
    }
    return std::string();
}

std::string membersText(const MemberList& members) {
    std::string text;
    for (const Member& member : members) {
        if (member.presentWhen.empty()) {
            text += text.empty() ? "" : ", ";
            text += memberText(member);
        }
    }
    return text;
}

void collectNamedShapes(const Shape& shape, std::vector<const Shape*>& found) {
    for (const Member& member : shape.members) {
        const Shape* used = findShape(member.shape);
        // Only shapes written by name enter found, so one in place is walked again at each use.
        if (used == nullptr || std::find(found.begin(), found.end(), used) != found.end()) {
            continue;
        }
        // A shape whose members are taken in place is no shape of its own for the reader.
        if (used->written == Written::ByName && member.holds != Holds::MembersOf) {
            // Added before its own members are walked, which gives the order of first use: CHANGE,
            // then ENTRY for COMPARE.
            found.push_back(used);
        }
        collectNamedShapes(*used, found);
    }
}

} // namespace

const Shape* findShape(std::string_view name) {
    const auto shape = std::find_if(std::begin(kShapes), std::end(kShapes),
                                    [name](const Shape& row) { return row.name == name; });
    return shape == std::end(kShapes) ? nullptr : &*shape;
}

std::string shapeText(const Shape& shape) {
    return "{" + membersText(shape.members) + "}";
}

std::string occasionalMembersText(const Shape& shape, std::string_view quote) {
    std::string text;
    std::string_view when;
    for (const Member& member : shape.members) {
        if (member.presentWhen.empty()) {
            continue;
        }
        // The condition is written once, after the last of the neighbouring members that share it:
        // "key" and "value" wait for theirs until "note" brings another. Members with the same
        // condition must therefore stand together in the table.
        if (member.presentWhen != when && !when.empty()) {
            text += " " + std::string(when);
        }
        text += text.empty() ? "" : " and ";
        text += std::string(quote) + quoted(member.name) + std::string(quote);
        when = member.presentWhen;
    }
    return when.empty() ? text : text + " " + std::string(when);
}

std::vector<const Shape*> namedShapesOf(const Shape& document) {
    std::vector<const Shape*> found;
    collectNamedShapes(document, found);
    return found;
}

} // namespace kxquery::json
