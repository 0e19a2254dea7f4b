"""kxquery's JSON held to tools/kxquery/kxquery.schema.json, the schema kxquery carries beside
it: a document valid against the schema as a script uses it and against its own mode's
definition ("query", "queryFailure", "explain" or "compare"), with each object's members in the
order the schema lists them. Validation is Debian's python3-jsonschema."""

import json
import os

import jsonschema

SCHEMA_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir,
                           "tools", "kxquery", "kxquery.schema.json")

with open(SCHEMA_FILE, encoding="utf-8") as schema_file:
    SCHEMA = json.load(schema_file)


def _validator(definition=None):
    """The whole schema, or one definition of it with every other it refers to."""
    schema = SCHEMA
    if definition is not None:
        schema = {"$schema": SCHEMA["$schema"], "$defs": SCHEMA["$defs"],
                  "$ref": "#/$defs/" + definition}
    return jsonschema.Draft202012Validator(schema)


def _resolved(schema, pointer):
    """The schema a "$ref" leads to, with its pointer ("#/$defs/field")."""
    while "$ref" in schema:
        pointer = schema["$ref"]
        schema = SCHEMA
        for part in pointer.lstrip("#/").split("/"):
            schema = schema[part]
    return schema, pointer


def every_member(definition):
    """The pointer of every property a document of this definition can hold, at any depth:
    "#/$defs/field/properties/note"."""
    found = set()

    def collect(schema, pointer):
        schema, pointer = _resolved(schema, pointer)
        for name, member in schema.get("properties", {}).items():
            where = pointer + "/properties/" + name
            if where not in found:
                found.add(where)
                collect(member, where)
        if "items" in schema:
            collect(schema["items"], pointer + "/items")
    collect(SCHEMA["$defs"][definition], "#/$defs/" + definition)
    return found


def _held_members(document, schema, pointer, held):
    """Adds to held the pointer of each property the document holds; raises AssertionError
    where an object's members stand in another order than the schema lists them."""
    schema, pointer = _resolved(schema, pointer)
    if isinstance(document, dict) and "properties" in schema:
        order = list(schema["properties"])
        names = [name for name in document if name in order]
        if names != sorted(names, key=order.index):
            raise AssertionError("members out of the schema's order at %s: %s" % (pointer, names))
        for name in names:
            where = pointer + "/properties/" + name
            held.add(where)
            _held_members(document[name], schema["properties"][name], where, held)
    if isinstance(document, list) and "items" in schema:
        for element in document:
            _held_members(element, schema["items"], pointer + "/items", held)


def check(document, definition):
    """Raises AssertionError unless the document holds to the schema and to its definition,
    members in order. Returns the pointers of the properties it holds, as every_member()."""
    errors = ["at /%s: %s" % ("/".join(map(str, error.absolute_path)), error.message)
              for error in _validator(definition).iter_errors(document)]
    if errors:
        raise AssertionError("not a valid %s document, %d errors: %s" % (
            definition, len(errors), "; ".join(errors[:5])))
    if not _validator().is_valid(document):
        raise AssertionError("a valid %s document, but not one of exactly one kind" % definition)
    held = set()
    _held_members(document, SCHEMA["$defs"][definition], "#/$defs/" + definition, held)
    return held


def failure_document(stdout, stderr):
    """The document a failed --json query leaves on standard output, held to the schema's
    "queryFailure" and to standard error: its message is kxquery's lines there, each without
    "kxquery: ", and its log line, where it has one, the provider's line there."""
    document = json.loads(stdout.decode("utf-8"))
    check(document, "queryFailure")
    lines = stderr.decode("utf-8", "replace").splitlines()
    own = [line[len("kxquery: "):] for line in lines
           if line.startswith("kxquery: ") and not line.startswith("kxquery: warning: ")]
    if document["failure"]["message"] != own:
        raise AssertionError("the message %r is not kxquery's lines %r" % (
            document["failure"]["message"], own))
    if "logLine" in document["failure"] and document["failure"]["logLine"] not in lines:
        raise AssertionError("the log line %r is not on standard error" %
                             document["failure"]["logLine"])
    return document
