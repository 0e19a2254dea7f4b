#!/usr/bin/env python3
"""Writes the kxquery manual that a package carries beside kxquery.exe, from docs/kxquery.md:
a page that stands alone in the zip. The sections of the integrators' page that the manual
points to (the keys, their text forms, the setting, the version resource) and the sample's
values are appended to it, and its links to them point there; a link to any other page of
the source tree keeps its text alone, or goes with its parentheses. Passages between
<!-- checkout --> and <!-- /checkout --> speak of the source tree and are left out, and of the
passages between <!-- package FLAVOUR --> and <!-- /package --> only this package's stay.
In the MinGW package, the crash-address walkthrough is the output of its commands on this
build's own symbols (--debug-file), not an example.

    shipped_manual.py --manual docs/kxquery.md --integrating docs/integrating.md
        --sample-values standins/kxfwscan/sample-all.txt --flavour win32-mingw --output FILE
        [--debug-file KXProvider.dll.debug --objdump X --addr2line X --cxxfilt X --nm X
         --gdb X --source-dir DIR --source-prefix /usr/src/kxprovider]
"""

import argparse
import re
import subprocess

# The integrators' sections the manual needs, in the order they are appended.
INTEGRATING_SECTIONS = ["Fixed keys", "Component keys", "Text forms", "The setting",
                        "The version resource"]
APPENDIX_TITLE = "Keys, text forms, the setting and the version resource"
SAMPLE_TITLE = "The sample"
# A link, with the parentheses around it and the space before them, if it stands in them.
LINK = re.compile(r"( ?\()?\[([^\]]*)\]\(([^)]*)\)(\))?")
# The offset into TN_GetValue that the walkthrough looks up, as a crash report would give it.
REPORTED_OFFSET_INTO_EXPORT = 0x25


def anchor(title):
    """The anchor a Markdown renderer gives a heading, as GitHub makes it."""
    return re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")


def sections(page):
    """The page's second-level sections, title to body (the lines after the heading)."""
    found = {}
    for part in re.split(r"^## ", page, flags=re.M)[1:]:
        title, _, body = part.partition("\n")
        found[title.strip()] = body
    return found


def relinked(text, local):
    """The text with links to the anchors in local (anchor to title) made local, and every
    other link to a page of the source tree reduced to its text, or dropped with the
    parentheses around it. A link that read as a page's name reads as the section's title."""
    def replace(match):
        opening, words, target, closing = match.groups()
        page, _, fragment = target.partition("#")
        if target.startswith(("http://", "https://")):
            return match.group(0)
        if fragment in local and words.endswith(".md"):
            words = local[fragment]
        if (page == "" or page.endswith("kxquery.md")) and (fragment in local or not fragment):
            inner = "[%s](#%s)" % (words, fragment) if fragment else words
        elif fragment in local:
            inner = "[%s](#%s)" % (words, fragment)
        elif opening and closing:
            return ""
        else:
            inner = words
        return (opening or "") + inner + (closing or "")
    return LINK.sub(replace, text)


def without_passages(text, flavour):
    text = re.sub(r"<!-- checkout -->.*?<!-- /checkout -->\n?", "", text, flags=re.S)

    def keep(match):
        return match.group(2) if match.group(1) == flavour else ""
    text = re.sub(r"<!-- package ([\w-]+) -->\n?(.*?)<!-- /package -->\n?", keep, text,
                  flags=re.S)
    return re.sub(r"[ \t]+\n", "\n", text)


def run(*command):
    """What the command prints, standard error in its place among the lines, as a terminal
    shows it."""
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          check=True).stdout


def gdb_lines(text):
    """gdb's lines with the export's long signature shortened, as the manual shows it."""
    return re.sub(r"TN_GetValue\(.*\) \(", "TN_GetValue(...) (", text.rstrip("\n"))


def crash_walkthrough(args):
    """The commands of the walkthrough and what they print on this build's symbols."""
    name = "KXProvider.dll.debug"
    base = int(re.search(r"^ImageBase\s+([0-9a-f]+)$", run(args.objdump, "-p", args.debug_file),
                         re.M).group(1), 16)
    export = int(re.search(r"^([0-9a-f]+) T _TN_GetValue$", run(args.nm, args.debug_file),
                           re.M).group(1), 16)
    offset = export - base + REPORTED_OFFSET_INTO_EXPORT
    address = "0x%x" % (base + offset)
    located = subprocess.run([args.addr2line, "-f", "-i", "-p", "-e", args.debug_file, address],
                             capture_output=True, text=True, check=True).stdout
    demangled = subprocess.run([args.cxxfilt, "-n"], input=located, capture_output=True,
                               text=True, check=True).stdout
    bare = run(args.addr2line, "-f", "-e", args.debug_file, "0x%x" % offset)
    listing = run(args.gdb, "-nx", "-batch", "-ex", "list *" + address, args.debug_file)
    checkout = "<checkout>"
    source_line = run(args.gdb, "-nx", "-batch", "-ex",
                      "set substitute-path %s %s" % (args.source_prefix, args.source_dir),
                      "-ex", "set listsize 1", "-ex", "list *" + address, args.debug_file)
    tool = args.addr2line.rsplit("/", 1)[-1]
    cxxfilt = args.cxxfilt.rsplit("/", 1)[-1]
    lines = [
        "",
        "A crash report that names `KXProvider.dll+0x%x`, looked up in this package's "
        "symbols:" % offset,
        "",
        "```sh",
        "$ %s -p %s | grep ImageBase" % (args.objdump.rsplit("/", 1)[-1], name),
        "ImageBase\t\t%08x" % base,
        "$ printf '0x%%x\\n' $((0x%08x + 0x%x))" % (base, offset),
        address,
        "$ %s -f -i -p -e %s %s | %s -n" % (tool, name, address, cxxfilt),
        demangled.rstrip("\n"),
        "$ %s -f -e %s 0x%x     # the bare offset: nothing" % (tool, name, offset),
        bare.rstrip("\n"),
        "```",
        "",
        "gdb reads the same file; `set substitute-path` sends it from the fixed folder to a "
        "checkout of the same commit, here `%s` (`directory` adds folders to search instead, "
        "but matches on file names alone):" % checkout,
        "",
        "```sh",
        "$ gdb -batch -ex 'list *%s' %s" % (address, name),
        gdb_lines(listing),
        "$ gdb -batch -ex 'set substitute-path %s %s' \\" % (args.source_prefix, checkout),
        "      -ex 'set listsize 1' -ex 'list *%s' %s" % (address, name),
        gdb_lines(source_line).replace(args.source_dir, checkout),
        "```",
        "",
    ]
    return "\n".join(lines)


def shipped_manual(args):
    with open(args.manual, encoding="utf-8") as file:
        manual = without_passages(file.read(), args.flavour)
    with open(args.integrating, encoding="utf-8") as file:
        integrating = sections(file.read())
    with open(args.sample_values, encoding="utf-8") as file:
        sample = file.read()
    local = {anchor(title): title for title in INTEGRATING_SECTIONS + [SAMPLE_TITLE]}
    local.update({anchor(title): title for title in sections(manual)})
    if args.debug_file:
        manual, count = re.subn(r"<!-- walkthrough -->\n.*?<!-- /walkthrough -->\n",
                                lambda _: crash_walkthrough(args), manual, flags=re.S)
        if count != 1:
            raise SystemExit("%s: no walkthrough to fill in" % args.manual)
    manual = re.sub(r"<!-- /?walkthrough -->\n", "", manual)
    text = relinked(manual, local).rstrip("\n") + "\n\n## %s\n\n" % APPENDIX_TITLE
    text += ("From the integrators' page of the provider, for the values kxquery prints and "
             "the setting it stands in for.\n")
    for title in INTEGRATING_SECTIONS:
        if title not in integrating:
            raise SystemExit("%s has no section %r" % (args.integrating, title))
        body = relinked(integrating[title], local).rstrip("\n")
        text += "\n### %s\n%s\n" % (title, re.sub(r"^### ", "#### ", body, flags=re.M))
    text += ("\n### %s\n\nThe values `kxquery --all` prints from the stand-in's built-in "
             "record:\n\n```\n%s```\n" % (SAMPLE_TITLE, sample))
    with open(args.output, "w", encoding="utf-8", newline="\n") as file:
        file.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for option in ("--manual", "--integrating", "--sample-values", "--flavour", "--output"):
        parser.add_argument(option, required=True)
    for option in ("--debug-file", "--objdump", "--addr2line", "--cxxfilt", "--nm", "--gdb",
                   "--source-dir", "--source-prefix"):
        parser.add_argument(option)
    shipped_manual(parser.parse_args())


if __name__ == "__main__":
    main()
