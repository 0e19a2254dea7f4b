// __chkstk (alias __alloca_probe): the compiler calls it for a stack frame above one page, with
// the frame's size in EAX. It touches each new page in order, so that the guard page grows
// the stack, and moves ESP down. Adapted from LLVM compiler-rt lib/builtins/i386/chkstk2.S
// (Apache-2.0 WITH LLVM-exception).
__asm__(".text\n"
        ".globl __chkstk\n"
        ".globl __alloca_probe\n"
        ".p2align 4\n"
        "__chkstk:\n"
        "__alloca_probe:\n"
        "    push %ecx\n"
        "    cmp $0x1000, %eax\n"
        "    lea 8(%esp), %ecx\n" // ESP before the call
        "    jb 1f\n"
        "2:\n"
        "    sub $0x1000, %ecx\n"
        "    test %ecx, (%ecx)\n"
        "    sub $0x1000, %eax\n"
        "    cmp $0x1000, %eax\n"
        "    ja 2b\n"
        "1:\n"
        "    sub %eax, %ecx\n"
        "    test %ecx, (%ecx)\n"
        "    lea 4(%esp), %eax\n" // where the return address is
        "    mov %ecx, %esp\n"
        "    mov -4(%eax), %ecx\n"
        "    push (%eax)\n"
        "    sub %esp, %eax\n"
        "    ret\n");
