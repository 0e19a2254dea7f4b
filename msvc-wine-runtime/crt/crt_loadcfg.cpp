// The load configuration (loadcfg.c and guard_support.c of the static runtime). lld-link
// points the image's load-configuration directory at _load_config_used when there is one, and
// only then does its work for the hardening options show in the image: /GS's cookie is
// registered with the loader, /SAFESEH writes its table of handlers (without it, lld-link
// marks an image that holds handlers NO_SEH), and /guard:cf links at all and writes its
// tables. Every address below is filled by the linker, which defines the __guard_* and
// __safe_se_handler_* symbols; their counts and flags are absolute symbols, so their
// "addresses" are the values themselves.
#include <stdint.h>

extern "C" {
extern uintptr_t __security_cookie;
extern const void* __safe_se_handler_table[];
extern const char __safe_se_handler_count;
extern const void* __guard_fids_table[];
extern const char __guard_fids_count;
extern const char __guard_flags;
extern const void* __guard_iat_table[];
extern const char __guard_iat_count;
extern const void* __guard_longjmp_table[];
extern const char __guard_longjmp_count;

// The check that /guard:cf calls before each indirect call, through this pointer. Where the
// system enforces Control Flow Guard, the loader replaces the pointer with its own check
// (which is why it lives in .00cfg, a section the loader knows); elsewhere, Wine included,
// every target passes.
static void __fastcall kx_guard_check_icall_nop(uintptr_t) {}
#pragma section(".00cfg", read)
extern __declspec(allocate(".00cfg")) void(__fastcall* const __guard_check_icall_fptr)(uintptr_t) =
    kx_guard_check_icall_nop;

// IMAGE_LOAD_CONFIG_DIRECTORY32 up to the long-jump targets: the fields that lld-link 14 reads
// back and the loader uses on x86. Wine's winnt.h stops at SEHandlerCount.
struct kx_load_config32 {
    uint32_t Size;
    uint32_t TimeDateStamp;
    uint16_t MajorVersion, MinorVersion;
    uint32_t GlobalFlagsClear, GlobalFlagsSet;
    uint32_t CriticalSectionDefaultTimeout;
    uint32_t DeCommitFreeBlockThreshold, DeCommitTotalFreeThreshold;
    const void* LockPrefixTable;
    uint32_t MaximumAllocationSize, VirtualMemoryThreshold;
    uint32_t ProcessHeapFlags, ProcessAffinityMask;
    uint16_t CSDVersion, DependentLoadFlags;
    const void* EditList;
    const void* SecurityCookie;
    const void* SEHandlerTable;
    const void* SEHandlerCount;
    const void* GuardCFCheckFunctionPointer;
    const void* GuardCFDispatchFunctionPointer; // x64 only
    const void* GuardCFFunctionTable;
    const void* GuardCFFunctionCount;
    const void* GuardFlags;
    uint16_t CodeIntegrityFlags, CodeIntegrityCatalog;
    uint32_t CodeIntegrityCatalogOffset, CodeIntegrityReserved;
    const void* GuardAddressTakenIatEntryTable;
    const void* GuardAddressTakenIatEntryCount;
    const void* GuardLongJumpTargetTable;
    const void* GuardLongJumpTargetCount;
};
static_assert(sizeof(kx_load_config32) == 120, "the x86 layout, up to the long-jump targets");

extern const kx_load_config32 _load_config_used = {
    sizeof(kx_load_config32),
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    0,
    nullptr,
    0,
    0,
    0,
    0,
    0,
    0,
    nullptr,
    &__security_cookie,
    __safe_se_handler_table,
    &__safe_se_handler_count,
    &__guard_check_icall_fptr,
    nullptr,
    __guard_fids_table,
    &__guard_fids_count,
    &__guard_flags,
    0,
    0,
    0,
    0,
    __guard_iat_table,
    &__guard_iat_count,
    __guard_longjmp_table,
    &__guard_longjmp_count,
};
}
