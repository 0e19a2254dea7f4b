#pragma once

// The exports' types as a host and the provider declare them, __cdecl spelled out here rather
// than taken from the project's platform macro: with that macro wrong, tests that used it would
// still agree with the DLLs built from it. And a call that checks the callee leaves the stack
// pointer where the caller had it, as a __cdecl callee must (its caller pops the arguments):
// a callee that pops them itself, as a __stdcall one does, shows as the bytes it popped.
//
// The one place in the tests for compiler-specific code, as the check is by nature: inline
// assembly for 32-bit x86, in GCC's form and in the form of MSVC-style compilers (clang-cl).
//
//     const StackCheckedCall call = callCheckingTheStack(getValue, key, values);
//     EXPECT_EQ(call.bytesPopped, 0);

#include "provider/interface/KxSystemInfo.h"

#include <string>
#include <vector>

namespace kxtest {

using GetValueExport = bool(__cdecl*)(const std::string& key, std::vector<std::string>& values);
using GetUpdKxInfoExport = int(__cdecl*)(kx::KxSystemInfo* record);

struct StackCheckedCall {
    bool answered;
    // How far the call moved the stack pointer up: 0 for a __cdecl callee.
    long bytesPopped;
};

// getValue(key, values), called from a stack aligned to 16 bytes, which is put back as it was
// whatever the callee did. No exception may leave getValue: the assembly has no unwind
// information. Kept out of line so that nothing of the caller lives in registers across it.
#if defined(_MSC_VER)
__declspec(noinline) inline StackCheckedCall
    callCheckingTheStack(GetValueExport getValue, const std::string& key,
                         std::vector<std::string>& values) {
    const std::string* keyArgument = &key;
    std::vector<std::string>* valuesArgument = &values;
    unsigned char answered = 0;
    long bytesPopped = 0;
    __asm {
        mov esi, esp
        and esp, -16
        sub esp, 8
        push valuesArgument
        push keyArgument
        mov edi, esp
        mov ecx, getValue
        call ecx
        mov edx, esp
        sub edx, edi
        mov esp, esi
        mov answered, al
        mov bytesPopped, edx
    }
    return {answered != 0, bytesPopped};
}
#elif defined(__GNUC__)
__attribute__((noinline)) inline StackCheckedCall
callCheckingTheStack(GetValueExport getValue, const std::string& key,
                     std::vector<std::string>& values) {
    const std::string* keyArgument = &key;
    std::vector<std::string>* valuesArgument = &values;
    unsigned long returned = 0;
    long bytesPopped = 0;
    // esi keeps the stack pointer to put back, edi the one the callee was entered with; both
    // survive the call, as the callee must preserve them.
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "andl $-16, %%esp\n\t"
        "subl $8, %%esp\n\t"
        "pushl %[values]\n\t"
        "pushl %[key]\n\t"
        "movl %%esp, %%edi\n\t"
        "call *%[function]\n\t"
        "movl %%esp, %%edx\n\t"
        "subl %%edi, %%edx\n\t"
        "movl %%esi, %%esp\n\t"
        : "=a"(returned), "=d"(bytesPopped)
        : [function] "r"(getValue), [key] "r"(keyArgument), [values] "r"(valuesArgument)
        : "ecx", "esi", "edi", "memory", "cc");
    // A bool comes back in al; the rest of eax is the callee's.
    return {(returned & 0xFFu) != 0, bytesPopped};
}
#else
#error "callCheckingTheStack needs GCC's or MSVC's inline assembly for 32-bit x86"
#endif

// A callee that pops its own arguments, as a __stdcall function does: the check must see it.
inline bool __stdcall answerPoppingItsArguments(const std::string& key,
                                                std::vector<std::string>& values) {
    values.push_back(key);
    return true;
}

} // namespace kxtest
