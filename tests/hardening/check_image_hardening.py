#!/usr/bin/env python3
"""Holds every image given to what the images of its ABI promise, the one table PROMISES below,
which docs/integrating.md shows under "Hardening" line for line. The headers are read with
pefile (Debian's python3-pefile), the code with the toolchain's disassembler: which code
installs an SEH handler (writes the chain head at %fs:0) and which functions check a stack
guard. A probe image of the same tree holds one function of each kind that the stack checks
must guard (StackProbe.c), each of which must.

With the MSVC ABI an image may hold no function that /GS guards (the stand-in HostServices.dll
holds none), so an image's stack checks are read from the tree's compile commands there: every
module compiled with /GS in effect, but for the runtime's start-up code, which sets the cookie.

Usage: check_image_hardening.py mingw|msvc OBJDUMP INTEGRATING_MD --probe PROBE
                                [--compile-commands COMPILE_COMMANDS_JSON] IMAGE...
       check_image_hardening.py --table     (the table as docs/integrating.md shows it)"""

import argparse

import collections
import json
import os
import re
import subprocess
import sys

import pefile

DYNAMIC_BASE = 0x0040
NX_COMPAT = 0x0100
NO_SEH = 0x0400
GUARD_CF = 0x4000
RELOCS_STRIPPED = 0x0001
CF_INSTRUMENTED = 0x0100
CF_FUNCTION_TABLE_PRESENT = 0x0400
DEBUG_TYPE_EX_DLLCHARACTERISTICS = 20
EX_CET_COMPAT = 0x0001
MEM_SHARED, MEM_EXECUTE, MEM_WRITE = 0x10000000, 0x20000000, 0x80000000
_DIRECTORIES = [pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_" + name]
                for name in ("BASERELOC", "LOAD_CONFIG", "DEBUG")]

# An image's answer that depends on whether its code installs an SEH handler.
WHERE_HANDLERS = "where the image installs handlers"
WHERE_NO_HANDLERS = "only where the image installs none"
Promise = collections.namedtuple("Promise", "check shown mingw msvc")
PROMISES = [
    Promise("aslr", "ASLR: DYNAMIC_BASE, with base relocations", True, True),
    Promise("dep", "DEP: NX_COMPAT", True, True),
    Promise("no_seh", "NO_SEH, and no code installs an SEH handler (writes `%fs:0`)",
            True, WHERE_NO_HANDLERS),
    Promise("safe_seh", "SafeSEH: the handlers in the load configuration's "
            "SEHandlerTable/Count", False, WHERE_HANDLERS),
    Promise("stack_checks", "Stack checks: functions with buffers check a guard on return",
            True, True),
    Promise("cookie", "The guard registered as the load configuration's SecurityCookie",
            False, True),
    Promise("cfg", "Control Flow Guard: GUARD_CF, GuardFlags with its function table, "
            "indirect calls checked", False, True),
    Promise("cet", "CET shadow-stack compatible: CET_COMPAT in the extended DLL "
            "characteristics", False, True),
    Promise("no_wx", "No section both writable and executable", True, True),
    Promise("no_shared_writable", "No shared writable section", True, True),
]
ABIS = {"mingw": "MinGW (GCC, ld)", "msvc": "MSVC ABI (clang-cl or Visual Studio)"}

# An instruction whose last operand, the destination, is the SEH chain head: %fs:0 in AT&T
# syntax, as GNU objdump (0x0) and llvm-objdump (0) print it. push, cmp and test only read it.
_SEH_HEAD_WRITE = re.compile(r"\t(?!push|cmp|test)[a-z]+\s.*%fs:(0x0|0)\s*$")

# llvm-objdump's indirect call (through memory named by its address, a register or a register
# and offset) and a register's load from an address.
_INDIRECT_CALL = re.compile(r"^call[lw]?\s+\*(\d+|%[a-z]+|.*\(.*\))$")
_REGISTER_LOAD = re.compile(r"^movl\s+(\d+), %([a-z]+)$")

# A call of GCC's stack-guard failure handler (or a jump to it, as a tail call), by the symbol
# that GNU objdump names beside the target: libssp's, or the one every image's calls of it are
# wrapped to (common/StackGuardFailure.c). Calls from libssp's own ___stack_chk_fail_local do
# not count: it is there whenever a fortified call brings libssp in.
_FUNCTION_LABEL = re.compile(r"^[0-9a-f]+ <(.*)>:$")
_GUARD_FAILURE_CALL = re.compile(
    r"\t(call|jmp)\S*\s+[0-9a-f]+ <___(wrap___)?stack_chk_fail>$")

# The probe's functions, by their exported names: a char array, which every stack protector
# guards; an int array and a local whose address escapes, which GCC's -fstack-protector leaves
# unguarded and -fstack-protector-strong guards.
PROBE_FUNCTIONS = ["kxProbeCharArray", "kxProbeIntArray", "kxProbeAddressTaken"]

# The MSVC ABI's /GS, as llvm-objdump shows it: the prologue loads the cookie into a register
# and mixes in the stack or frame pointer; the epilogue mixes it out again into %ecx and calls
# the runtime's __security_check_cookie, which compares %ecx with the cookie. The runtime's own
# functions that read the cookie (setting it, checking it) do neither.
_FRAME_MIX = re.compile(r"^xorl\t%e[sb]p, (%e[a-z]{2})$")


def _instructions(code):
    """Each instruction of llvm-objdump's output with its address."""
    instructions = []
    for line in code:
        address = line.partition(":")[0]
        instruction = line.partition("\t")[2].strip()
        if re.fullmatch(r"\s*[0-9a-f]+", address) and instruction:
            instructions.append((int(address, 16), instruction))
    return instructions


def shown(expected):
    return {True: "yes", False: "no"}.get(expected, expected)


def table():
    lines = ["| Check | %s | %s |" % (ABIS["mingw"], ABIS["msvc"]), "|---|---|---|"]
    lines += ["| %s | %s | %s |" % (p.shown, shown(p.mingw), shown(p.msvc)) for p in PROMISES]
    return lines


class Image:
    """What the checks read from one image."""

    def __init__(self, path, abi, objdump):
        self.name = os.path.basename(path)
        pe = pefile.PE(path, fast_load=True)
        pe.parse_data_directories(directories=_DIRECTORIES)
        self._pe = pe
        self.characteristics = pe.OPTIONAL_HEADER.DllCharacteristics
        config = getattr(pe, "DIRECTORY_ENTRY_LOAD_CONFIG", None)
        self.config = config.struct if config else None
        code = subprocess.run([objdump, "-d", path], check=True, capture_output=True,
                              text=True).stdout.splitlines()
        self.code = code
        self.modules_without_gs = None
        self.seh_head_writes = sum(1 for line in code if _SEH_HEAD_WRITE.search(line))
        self.stack_checks = self._stack_checks(code, abi)
        # /guard:cf at the link alone writes the flags and tables, but checks no call.
        self.checked_calls = self._references(code, self._field("GuardCFCheckFunctionPointer"))
        self.other_indirect_calls = self._indirect_calls_not_imported(code)

    def _stack_checks(self, code, abi):
        """How many functions check a stack guard on return: with GCC, calls of the failure
        handler (by its symbol: the built image keeps its symbol table) outside libssp's own
        functions; with the MSVC ABI, the fewer of the /GS prologues, which load the cookie
        that the load configuration names, and of the epilogues, which check it."""
        if abi == "mingw":
            calls, function = 0, ""
            for line in code:
                label = _FUNCTION_LABEL.match(line)
                function = label.group(1) if label else function
                calls += bool(_GUARD_FAILURE_CALL.search(line)) and \
                    not function.startswith("___stack_chk_fail")
            return calls
        prologues, epilogues = self._cookie_checks(code)
        return min(prologues, epilogues)

    def _cookie_checks(self, code):
        """The /GS prologues and epilogues in these lines of llvm-objdump's output."""
        cookie = self._field("SecurityCookie")
        if not self._in_image(cookie):
            return 0, 0
        instructions = _instructions(code)
        checkers = {address for address, instruction in _instructions(self.code)
                    if instruction == "cmpl\t%%ecx, %d" % cookie}
        load = re.compile(r"^movl\t%d, (%%e[a-z]{2})$" % cookie)
        prologues = epilogues = 0
        for (_, first), (_, second) in zip(instructions, instructions[1:]):
            loaded, mixed = load.match(first), _FRAME_MIX.match(first)
            mix = _FRAME_MIX.match(second)
            prologues += bool(loaded and mix and mix.group(1) == loaded.group(1))
            call = re.match(r"^calll\t0x([0-9a-f]+)\b", second)
            epilogues += bool(mixed and mixed.group(1) == "%ecx" and call and
                              int(call.group(1), 16) in checkers)
        return prologues, epilogues

    def function_checks_guard(self, code, abi, name):
        """Whether the function exported as name checks a stack guard on return: its code from
        its label to the next label (GCC's symbol table names every function) or, with the
        MSVC ABI, whose images name only their exports, to its first return."""
        body, inside = [], False
        for line in code:
            label = _FUNCTION_LABEL.match(line)
            if label:
                if inside:
                    break
                inside = label.group(1).lstrip("_") == name
                continue
            if inside:
                body.append(line)
                if abi == "msvc" and line.rstrip().endswith("\tretl"):
                    break
        if not body:
            return None
        if abi == "mingw":
            return any(_GUARD_FAILURE_CALL.search(line) for line in body)
        prologues, epilogues = self._cookie_checks(body)
        return prologues > 0 and epilogues > 0

    def _references(self, code, address):
        """How many instructions name this address of the image, which llvm-objdump prints in
        decimal for a memory operand, in hexadecimal elsewhere."""
        if not self._in_image(address):
            return 0
        named = re.compile(r"\b(0x%x|%d)\b" % (address, address))
        return sum(1 for line in code if named.search(line.partition("\t")[2]))

    def _indirect_calls_not_imported(self, code):
        """Indirect calls other than of an imported function, through the import address table
        or a register just loaded from it: the calls that Control Flow Guard would check. A
        library that makes none has nothing to check. llvm-objdump's syntax."""
        iat = self._pe.OPTIONAL_HEADER.DATA_DIRECTORY[
            pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IAT"]]
        start = self._pe.OPTIONAL_HEADER.ImageBase + iat.VirtualAddress
        imported = range(start, start + iat.Size)
        loaded, others = {}, 0
        for line in code:
            instruction = line.partition("\t")[2].strip()
            load = _REGISTER_LOAD.match(instruction)
            if load:
                loaded[load.group(2)] = int(load.group(1))
            call = _INDIRECT_CALL.match(instruction)
            if call:
                target = call.group(1)
                address = int(target) if target.isdigit() else loaded.get(target.lstrip("%"))
                others += address not in imported and \
                    address != self._field("GuardCFCheckFunctionPointer")
        return others

    def _stack_check_answer(self):
        evidence = "%d functions check a guard" % self.stack_checks
        if self.modules_without_gs is None:
            return self.stack_checks > 0, evidence
        return not self.modules_without_gs, evidence + ", %d modules compiled without /GS" % len(
            self.modules_without_gs)

    def _field(self, name):
        return getattr(self.config, name, 0) if self.config else 0

    def _in_image(self, address):
        base = self._pe.OPTIONAL_HEADER.ImageBase
        return base < address < base + self._pe.OPTIONAL_HEADER.SizeOfImage

    def _relocations(self):
        return bool(getattr(self._pe, "DIRECTORY_ENTRY_BASERELOC", None)) and \
            not self._pe.FILE_HEADER.Characteristics & RELOCS_STRIPPED

    def _cet_compat(self):
        for entry in getattr(self._pe, "DIRECTORY_ENTRY_DEBUG", []):
            if entry.struct.Type == DEBUG_TYPE_EX_DLLCHARACTERISTICS:
                data = self._pe.get_data(entry.struct.AddressOfRawData, 4)
                return bool(int.from_bytes(data, "little") & EX_CET_COMPAT)
        return False

    def _sections_with(self, flags):
        return [section.Name.rstrip(b"\0").decode("ascii") for section in self._pe.sections
                if section.Characteristics & flags == flags]

    def answers(self):
        """Each check's answer, with what it was read from."""
        guard_flags = self._field("GuardFlags")
        handlers = self._field("SEHandlerCount")
        functions = self._field("GuardCFFunctionCount")
        cfg = (self.characteristics & GUARD_CF and
               guard_flags & (CF_INSTRUMENTED | CF_FUNCTION_TABLE_PRESENT) ==
               CF_INSTRUMENTED | CF_FUNCTION_TABLE_PRESENT and functions > 0 and
               self._in_image(self._field("GuardCFFunctionTable")) and
               (self.checked_calls > 0 or self.other_indirect_calls == 0))
        wx = self._sections_with(MEM_WRITE | MEM_EXECUTE)
        shared = self._sections_with(MEM_WRITE | MEM_SHARED)
        return {
            "aslr": (bool(self.characteristics & DYNAMIC_BASE) and self._relocations(),
                     "DllCharacteristics 0x%04x, base relocations %s" % (
                         self.characteristics, "present" if self._relocations() else "none")),
            "dep": (bool(self.characteristics & NX_COMPAT),
                    "DllCharacteristics 0x%04x" % self.characteristics),
            "no_seh": (bool(self.characteristics & NO_SEH) and self.seh_head_writes == 0,
                       "NO_SEH %s, %d writes of %%fs:0" % (
                           "set" if self.characteristics & NO_SEH else "clear",
                           self.seh_head_writes)),
            "safe_seh": (handlers > 0 and self._in_image(self._field("SEHandlerTable")),
                         "SEHandlerCount %d, SEHandlerTable 0x%x" % (
                             handlers, self._field("SEHandlerTable"))),
            "stack_checks": self._stack_check_answer(),
            "cookie": (self._in_image(self._field("SecurityCookie")),
                       "SecurityCookie 0x%x" % self._field("SecurityCookie")),
            "cfg": (bool(cfg), "GuardFlags 0x%x, %d functions, %d calls checked, %d indirect "
                    "calls not of imports" % (guard_flags, functions, self.checked_calls,
                                              self.other_indirect_calls)),
            "cet": (self._cet_compat(), "debug entry of type 20 %s" % (
                "with CET_COMPAT" if self._cet_compat() else "without CET_COMPAT")),
            "no_wx": (not wx, "writable code: %s" % (", ".join(wx) or "none")),
            "no_shared_writable": (not shared,
                                   "shared writable: %s" % (", ".join(shared) or "none")),
        }


def expected_answer(promise, abi, image):
    expected = getattr(promise, abi)
    if expected == WHERE_HANDLERS:
        return image.seh_head_writes > 0
    if expected == WHERE_NO_HANDLERS:
        return image.seh_head_writes == 0
    return expected


def check_docs(path):
    """The docs' table is PROMISES, line for line."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    section = text.partition("\n## Hardening\n")[2].partition("\n## ")[0]
    rows = [line for line in section.splitlines() if line.startswith("|")]
    if rows != table():
        return ["%s: the table under \"## Hardening\" is not the one the images are held to; "
                "it should read:\n%s" % (path, "\n".join(table()))]
    return []


def check_probe(abi, objdump, path):
    """Each function of the probe checks a guard on return."""
    image = Image(path, abi, objdump)
    failures = []
    for name in PROBE_FUNCTIONS:
        guarded = image.function_checks_guard(image.code, abi, name)
        if guarded is None:
            failures.append("%s: no function %s" % (image.name, name))
        elif not guarded:
            failures.append("%s: %s checks no stack guard on return" % (image.name, name))
    print("%s: %s guarded" % (image.name, ", ".join(
        name for name in PROBE_FUNCTIONS if image.function_checks_guard(image.code, abi, name))))
    return failures


# The MSVC-ABI runtime's start-up code, built with /GS- as it sets the cookie itself.
RUNTIME_START_UP = "/msvc-wine-runtime/crt/"


def modules_without_gs(path):
    """The files the compile commands build without /GS in effect (the last of /GS and /GS-)."""
    with open(path, encoding="utf-8") as file:
        commands = json.load(file)
    return [entry["file"] for entry in commands
            if RUNTIME_START_UP not in entry["file"].replace("\\", "/") and
            ([option for option in entry["command"].split() if option in ("/GS", "/GS-")]
             or ["/GS-"])[-1] != "/GS"]


def main(abi, objdump, docs, probe, compile_commands, paths):
    failures = check_docs(docs) + check_probe(abi, objdump, probe)
    unguarded = modules_without_gs(compile_commands) if compile_commands else []
    failures += ["%s is compiled without /GS" % module for module in unguarded]
    if abi == "msvc" and not compile_commands:
        failures.append("the MSVC ABI's stack checks need --compile-commands")
    for path in paths:
        image = Image(path, abi, objdump)
        image.modules_without_gs = unguarded if compile_commands else None
        answers = image.answers()
        for promise in PROMISES:
            found, evidence = answers[promise.check]
            expected = expected_answer(promise, abi, image)
            if found != expected:
                failures.append("%s: %s: expected %s, found %s (%s)" % (
                    image.name, promise.shown, shown(expected), shown(found), evidence))
        print("%s: %s" % (image.name, "; ".join(evidence for _, evidence in answers.values())))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1:] == ["--table"]:
        print("\n".join(table()))
        sys.exit(0)
    # argparse formats the usage with %, which the docstring's %fs:0 holds.
    parser = argparse.ArgumentParser(usage=__doc__.replace("%", "%%"))
    parser.add_argument("abi", choices=sorted(ABIS))
    parser.add_argument("objdump")
    parser.add_argument("docs")
    parser.add_argument("--probe", required=True)
    parser.add_argument("--compile-commands")
    parser.add_argument("images", nargs="+")
    arguments = parser.parse_args()
    sys.exit(main(arguments.abi, arguments.objdump, arguments.docs, arguments.probe,
                  arguments.compile_commands, arguments.images))
