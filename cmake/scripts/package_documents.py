#!/usr/bin/env python3
"""Writes a package's documents at install time, from the facts the build wrote
(KxSbom.cmake): for the runtime package, sbom.cdx.json (CycloneDX 1.6 JSON) and SHA256SUMS over
every other file and the bill of materials; for the symbols package, SHA256SUMS-symbols. Each
file is hashed once. Nothing written depends on when or where it is made but the build time
the facts give, so the documents are as reproducible as the zip files. The standard library
alone, so that each tree runs it with the Python 3 it finds, the Visual Studio tree on Windows
too.

    package_documents.py <facts> <install root> runtime|symbols

The facts are lines of fields separated by "|", the first naming what the line gives:
  product|name|version|description|package file name|SPDX licence
  vendor|name                        the supplier, manufacturer and author of our own files
  build-time|seconds since 1970      the documents' only time
  tool|name|version|supplier         a tool that took part in writing them, besides this
  nm|program                         reads a binary's symbols, where libssp may be linked in
  os|id|version|description          the operating system the libraries come from
  library|ref|name|description|licence|manufacturer|debian|package|version|architecture|
          source package|source version
  library|ref|name|description|licence|manufacturer|vcpkg|port|baseline|repository|tag|version
  binary|path|image|refs             a binary built here, the unstripped image and the libraries
                                     compiled into it (comma-separated)
  shipped|path|original|ref          a file taken from a component, and the file it is made from
  notice|path                        a licence notice: others' text, shipped for them
  provided|dll|supplier|description  a DLL the host provides; any other from outside is Windows'
  loads|path|dll                     a DLL the binary at path loads at run time, by name
  file|component|path                a file of the component's zip, as the install rules name it
"""

import hashlib
import json
import os
import re
import subprocess
import sys
import time
import uuid
from urllib.parse import quote

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe_imports  # noqa: E402

SBOM = "sbom.cdx.json"
# Each zip's checksums. The symbols zip is unpacked over the package, so its list has a name
# of its own and leaves the package's, which a signature may cover, as it is.
SUMS = {"runtime": "SHA256SUMS", "symbols": "SHA256SUMS-symbols"}
# The namespace of the serial numbers, each a name-based UUID of the document's SHA-256.
SERIAL_NAMESPACE = uuid.UUID("6b1c8d44-3f0e-4d7a-9a57-2d0d5f8e9c31")
DEBIAN = {"name": "Debian", "url": ["https://www.debian.org/"]}
WINDOWS = {"name": "Microsoft Corporation"}
# What is known of a DLL that the machine provides: the package cannot name its version.
UNKNOWN_VERSION = "unknown"
# libssp, linked statically, defines a function of its own in the image; the failure handler
# alone is no sign of it, as a module may guard its stack itself.
LIBSSP_SYMBOL = re.compile(r"[\n ]_*__stack_chk_fail_local\n")
# How objcopy changed a runtime DLL on its way into the package (KxPackageRules.cmake).
STRIPPED = ("stripped by objcopy --strip-all of its debug information and symbols, with a debug "
            "link to the symbols package and the build's time in its PE header")


class Facts:
    """The facts file, by kind: each a list of its lines' fields."""

    def __init__(self, path):
        self.kinds = {}
        with open(path, encoding="utf-8") as file:
            for line in file:
                fields = line.rstrip("\n").split("|")
                if fields[0]:
                    self.kinds.setdefault(fields[0], []).append(fields[1:])

    def all(self, kind):
        return self.kinds.get(kind, [])

    def one(self, kind):
        (fields,) = self.all(kind)
        return fields


def purl_part(text, safe=""):
    """A part of a package URL, percent-encoded as the package-URL standard asks: everything but
    the unreserved characters (the "+" of a Debian version too)."""
    return quote(text, safe=safe)


def purl(kind, namespace, name, version, qualifiers=(), subpath=""):
    """A package URL with its qualifiers sorted by key, empty ones left out."""
    text = "pkg:%s/%s%s@%s" % (kind, namespace + "/" if namespace else "", purl_part(name),
                               purl_part(version, ":"))
    qualifiers = sorted((k, v) for k, v in qualifiers if v)
    if qualifiers:
        text += "?" + "&".join("%s=%s" % (k, purl_part(v)) for k, v in qualifiers)
    if subpath:
        text += "#" + "/".join(purl_part(segment) for segment in subpath.split("/"))
    return text


def sha256(path):
    with open(path, "rb") as file:
        return hashlib.sha256(file.read()).hexdigest()


def package_path(name):
    """A file's path in the zip: the install rules give those of the top folder a "./"."""
    return name[2:] if name.startswith("./") else name


def debian_library(fields, distro):
    """The supplier and purl of a library that a Debian package owns, and its version."""
    package, version, architecture, source, source_version = fields
    # The source package is what Debian's advisories name; its version where it differs.
    upstream = source if source_version in ("", version) else "%s@%s" % (source, source_version)
    return DEBIAN, version, purl("deb", "debian", package, version, [
        ("arch", architecture), ("distro", distro), ("upstream", upstream)]), []


def vcpkg_library(fields, _):
    """A vcpkg port's library, described by its upstream repository's tag at the version its
    config file announced, with the port and the manifest's baseline as properties."""
    port, baseline, repository, tag, version = fields
    owner, name = repository.split("/")
    return None, version, purl("github", owner, name, tag + version), [
        {"name": "kx:vcpkg:port", "value": port},
        {"name": "kx:vcpkg:baseline", "value": baseline}]


LIBRARY_SOURCES = {"debian": debian_library, "vcpkg": vcpkg_library}


class Package:
    def __init__(self, facts, root):
        self.facts = facts
        self.root = root
        (self.name, self.version, self.description, self.file_name,
         self.licence) = facts.one("product")
        self.vendor = {"name": facts.one("vendor")[0]}
        operating_systems = facts.all("os")
        self.os = operating_systems[0] if operating_systems else None
        self.distro = "%s-%s" % tuple(self.os[:2]) if self.os else ""
        self.libraries = {}
        for ref, name, description, licence, manufacturer, source, *rest in facts.all("library"):
            supplier, version, url, properties = LIBRARY_SOURCES[source](rest, self.distro)
            manufacturer = {"name": manufacturer}
            component = {"type": "library", "bom-ref": ref,
                         "supplier": supplier or manufacturer, "manufacturer": manufacturer,
                         "name": name, "version": version, "description": description,
                         "licenses": [{"expression": licence}], "purl": url}
            if properties:
                component["properties"] = properties
            self.libraries[ref] = component
        self.provided = {dll.lower(): (supplier, description)
                         for dll, supplier, description in facts.all("provided")}

    def product_purl(self, subpath=""):
        return purl("generic", "", self.name, self.version,
                    [("file_name", self.file_name + ".zip")], subpath)

    def ours(self, description):
        """What our own components share."""
        return {"supplier": self.vendor, "manufacturer": self.vendor, "version": self.version,
                "description": description}

    def files(self, component):
        """The component's files, sorted by the names the install rules give them, so that
        the documents are the same from one build to the next."""
        return sorted(name for kind, name in self.facts.all("file") if kind == component)

    def linked(self, nm):
        """What each binary built here has linked in, by its place in the package."""
        linked = {}
        for path, image, refs in self.facts.all("binary"):
            refs = [ref for ref in refs.split(",") if ref]
            if nm:
                symbols = subprocess.run([nm, "--defined-only", image], capture_output=True,
                                         text=True)
                if symbols.returncode != 0:
                    raise SystemExit("package_documents.py: %s cannot read the symbols of %s"
                                     % (nm, image))
                if LIBSSP_SYMBOL.search(symbols.stdout):
                    refs.append("libssp")
            linked[package_path(path)] = refs
        return linked

    def outside(self, ref, dll, how):
        """A component for a DLL from outside the package: Windows', or the host's."""
        supplier, description = self.provided.get(dll.lower(), (None, "Windows provides it"))
        return {"type": "library", "bom-ref": ref,
                "supplier": {"name": supplier} if supplier else WINDOWS, "name": dll,
                "version": UNKNOWN_VERSION, "scope": "required",
                "description": "%s from outside the package: %s" % (how, description),
                "properties": [{"name": "kx:shipped", "value": "false"}]}

    def graph(self, paths, linked):
        """Each binary's entry of the dependency graph: what it links, imports and loads; the
        components of the DLLs from outside the package; and the run-time loads of each
        binary, which the graph's entries cannot mark."""
        lower_paths = {path.lower(): path for path in paths}
        loads = {}
        for path, dll in self.facts.all("loads"):
            loads.setdefault(package_path(path), []).append(dll)

        def beside(binary, dll):
            """The loader takes a DLL beside the binary first; a name compares without
            case."""
            folder = os.path.dirname(binary)
            return lower_paths.get((folder + "/" + dll if folder else dll).lower())

        dependencies, outside, run_time = [], {}, {}
        for path in paths:
            if not path.endswith((".dll", ".exe")):
                continue
            with open(os.path.join(self.root, path), "rb") as file:
                image = pe_imports.PeFile(path, file.read())
                imported = [dll.decode("ascii") for dll, _ in image.imports()]
            depends = list(linked.get(path, []))
            kinds = ([("import", dll) for dll in imported] +
                     [("load", dll) for dll in loads.get(path, [])])
            for kind, dll in kinds:
                found = beside(path, dll)
                ref = "file:" + found if found else "%s:%s" % (kind, dll.lower())
                if not found and ref not in outside:
                    how = {"import": "imported", "load": "loaded at run time"}[kind]
                    outside[ref] = self.outside(ref, dll, how)
                if kind == "load":
                    run_time.setdefault(path, []).append(
                        {"name": "kx:dependency:run-time", "value": ref})
                depends.append(ref)
            dependencies.append({"ref": "file:" + path,
                                 "dependsOn": list(dict.fromkeys(depends))})
        return dependencies, list(outside.values()), run_time

    def file_component(self, path, digest, built):
        """A file of the package: a runtime DLL with the Debian file it is a stripped copy
        of, a licence notice, or one of ours."""
        component = {"type": "file", "bom-ref": "file:" + path, "name": path}
        shipped = {package_path(path): (original, ref)
                   for path, original, ref in self.facts.all("shipped")}
        if path in shipped:
            original, ref = shipped[path]
            library = self.libraries[ref]
            component.update(supplier=library["supplier"], version=library["version"],
                             licenses=library["licenses"])
            component["pedigree"] = {"ancestors": [{
                "type": "file", "supplier": library["supplier"],
                "name": os.path.basename(original), "version": library["version"],
                "description": "%s, as %s ships it" % (original, library["name"]),
                "hashes": [{"alg": "SHA-256", "content": sha256(original)}],
                "purl": library["purl"]}], "notes": STRIPPED}
        elif path in {package_path(notice) for (notice,) in self.facts.all("notice")}:
            component.update(self.ours("a licence notice of a component it ships"))
        else:
            component.update(self.ours("built here" if built else "from this project"))
            component["licenses"] = [{"expression": self.licence}]
            if built:
                component["purl"] = self.product_purl(path)
        component["hashes"] = [{"alg": "SHA-256", "content": digest}]
        return component

    def metadata(self):
        tools = [{"type": "application", "supplier": self.vendor,
                  "name": "package_documents.py", "version": self.version,
                  "description": "writes the bill of materials and SHA256SUMS of %s"
                  % self.name}]
        tools += [{"type": "application", "supplier": {"name": supplier}, "name": name,
                   "version": version} for name, version, supplier in self.facts.all("tool")]
        (build_time,) = self.facts.one("build-time")
        product = dict({"type": "application", "bom-ref": "package", "name": self.name},
                       **self.ours(self.description),
                       licenses=[{"license": {"id": self.licence,
                                              "acknowledgement": "declared"}}],
                       purl=self.product_purl())
        return {"timestamp": time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime(int(build_time))),
                "lifecycles": [{"phase": "build"}], "tools": {"components": tools},
                "authors": [self.vendor], "manufacturer": self.vendor,
                "supplier": self.vendor, "component": product}

    def sbom(self, paths, hashes):
        nm = self.facts.all("nm")
        linked = self.linked(nm[0][0] if nm else "")
        dependencies, outside, run_time = self.graph(paths, linked)
        used = {ref for entry in dependencies for ref in entry["dependsOn"]}
        evidence = {}
        for path, _, ref in self.facts.all("shipped"):
            evidence.setdefault(ref, []).append({"location": package_path(path)})
        components = []
        # Each library left out where nothing in this package comes from it (libssp, in a
        # build that does not link it).
        for ref, library in self.libraries.items():
            if ref in evidence:
                components.append(dict(library, evidence={"occurrences": evidence[ref]}))
            elif ref in used:
                components.append(library)
        if self.os:
            os_id, version, description = self.os
            components.append({"type": "operating-system", "bom-ref": "os:" + self.distro,
                               "supplier": DEBIAN, "name": os_id, "version": version,
                               "description": description})
        components += outside
        for path, digest in zip(paths, hashes):
            component = self.file_component(path, digest, path in linked)
            if path in run_time:
                component["properties"] = run_time[path]
            components.append(component)
        # The package itself depends on the binaries built here.
        dependencies.insert(0, {"ref": "package",
                                "dependsOn": ["file:" + path for path in paths if path in linked]})
        bom = {"bomFormat": "CycloneDX", "specVersion": "1.6", "version": 1,
               "metadata": self.metadata(), "components": components,
               "dependencies": dependencies}
        digest = hashlib.sha256(json.dumps(bom, sort_keys=True).encode()).hexdigest()
        bom = dict(bom, serialNumber="urn:uuid:%s" % uuid.uuid5(SERIAL_NAMESPACE, digest))
        return json.dumps(bom, indent=2) + "\n"


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as file:
        file.write(text)
    # The permissions of the other files, whatever the umask: the zip file keeps them.
    os.chmod(path, 0o644)


def main(arguments):
    if len(arguments) != 4 or arguments[3] not in ("runtime", "symbols"):
        print("usage: package_documents.py <facts> <install root> runtime|symbols",
              file=sys.stderr)
        return 2
    facts, root, component = arguments[1:]
    package = Package(Facts(facts), root)
    names = package.files(component)
    hashes = {name: sha256(os.path.join(root, package_path(name))) for name in names}
    if component == "runtime":
        paths = [package_path(name) for name in names]
        write(os.path.join(root, SBOM),
              package.sbom(paths, [hashes[name] for name in names]))
        names = sorted(names + ["./" + SBOM])
        hashes["./" + SBOM] = sha256(os.path.join(root, SBOM))
    # In the form `sha256sum -c` reads.
    sums = os.path.join(root, SUMS[component])
    write(sums, "".join("%s  %s\n" % (hashes[name], package_path(name)) for name in names))
    print("-- Checksums: %s" % sums)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
