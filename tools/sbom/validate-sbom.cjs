// Validates CycloneDX 1.6 JSON bills of materials with CycloneDX's own library and its strict
// JSON Schema (package.json pins both), then what the schema leaves open: each licence
// expression must parse as SPDX, and each purl as a package URL whose name, version and
// qualifier values are percent-encoded as the package-URL standard asks; NTIA's minimum
// elements must be there (the document's authors and time, and each component's supplier or
// manufacturer, name and version); and each reference of the dependency graph must name a
// component.
// Usage: node validate-sbom.cjs FILE...
// Prints each problem as FILE: PROBLEM. Exit status: 0 when every file is valid, 1 when one is
// not, 2 when a file cannot be read or the validator cannot start.
"use strict";

const { readFileSync } = require("node:fs");
const CDX = require("@cyclonedx/cyclonedx-library");
const { PackageURL } = require("packageurl-js");
const parseSpdx = require("spdx-expression-parse");

// The CycloneDX version that sbom.cdx.json declares and is held to.
const CYCLONEDX_VERSION = "1.6";

// Every component, those nested in another as well.
function* allComponents(components) {
  for (const component of components || []) {
    yield component;
    yield* allComponents(component.components);
  }
}

// What a purl's name, version and qualifier values may hold unencoded: the unreserved
// characters, and the colon, which the package-URL standard leaves as it is.
const ENCODED_PART = /^(?:[A-Za-z0-9._~:-]|%[0-9A-F]{2})*$/;

// The parts of a purl that are not percent-encoded as they should be (a raw "+" in a Debian
// version, for one).
function unencodedParts(purl) {
  const [rest] = purl.split("#");
  const [path, query] = rest.split("?");
  const at = path.lastIndexOf("@");
  const end = at < 0 ? path.length : at;
  const parts = [path.slice(path.lastIndexOf("/", end) + 1, end), path.slice(end + 1)];
  for (const qualifier of query ? query.split("&") : []) {
    parts.push(qualifier.slice(qualifier.indexOf("=") + 1));
  }
  return parts.filter((part) => !ENCODED_PART.test(part));
}

// What NTIA's minimum elements need of each component.
function missingElements(component) {
  const missing = [];
  if (!component.supplier && !component.manufacturer) missing.push("supplier");
  for (const element of ["name", "version"]) {
    if (!component[element]) missing.push(element);
  }
  return missing;
}

function documentProblems(bom) {
  const problems = [];
  const metadata = bom.metadata || {};
  for (const element of ["timestamp", "authors", "component"]) {
    if (!metadata[element]) problems.push(`metadata: no ${element}`);
  }
  const components = [...allComponents(bom.components)];
  if (metadata.component) components.unshift(metadata.component);
  const refs = new Set(components.map((component) => component["bom-ref"]));
  for (const dependency of bom.dependencies || []) {
    for (const ref of [dependency.ref, ...(dependency.dependsOn || [])]) {
      if (!refs.has(ref)) problems.push(`dependencies: '${ref}' names no component`);
    }
  }
  for (const component of components) {
    const missing = missingElements(component);
    if (missing.length > 0) {
      problems.push(`${component["bom-ref"]}: no ${missing.join(", no ")}`);
    }
    for (const licence of component.licenses || []) {
      if (licence.expression === undefined) continue;
      try {
        parseSpdx(licence.expression);
      } catch (error) {
        problems.push(`${component["bom-ref"]}: licence '${licence.expression}' is no SPDX expression`);
      }
    }
    if (component.purl !== undefined) {
      try {
        PackageURL.fromString(component.purl);
        for (const part of unencodedParts(component.purl)) {
          problems.push(`${component["bom-ref"]}: purl '${component.purl}': '${part}' is not percent-encoded`);
        }
      } catch (error) {
        problems.push(`${component["bom-ref"]}: purl '${component.purl}': ${error.message}`);
      }
    }
  }
  return problems;
}

async function main(files) {
  if (files.length === 0) {
    throw new Error("no file given");
  }
  const validator = new CDX.Validation.JsonStrictValidator(CYCLONEDX_VERSION);
  let invalid = 0;
  for (const file of files) {
    const text = readFileSync(file, "utf8");
    const errors = await validator.validate(text);
    const problems = errors === null ? documentProblems(JSON.parse(text))
                                     : errors.map((error) => JSON.stringify(error));
    for (const problem of problems) {
      console.log(`${file}: ${problem}`);
    }
    invalid += problems.length === 0 ? 0 : 1;
  }
  return invalid === 0 ? 0 : 1;
}

main(process.argv.slice(2)).then(
  (status) => process.exit(status),
  (error) => {
    console.error(`validate-sbom: ${error.message}`);
    process.exit(2);
  }
);
