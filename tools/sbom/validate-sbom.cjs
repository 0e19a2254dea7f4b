// Validates CycloneDX 1.6 JSON bills of materials with CycloneDX's own library and its strict
// JSON Schema (package.json pins both), then what the schema leaves as free text: each
// licence expression must parse as SPDX, and each purl as a package URL.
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

function freeTextProblems(bom) {
  const problems = [];
  for (const component of allComponents(bom.components)) {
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
    const problems = errors === null ? freeTextProblems(JSON.parse(text))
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
