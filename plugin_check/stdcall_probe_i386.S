# uint32_t contract_call_measured(const void* fn, const uint32_t* args,
#                                 uint32_t count, uint32_t* result)
#
# Pushes count 32-bit arguments (args[0] nearest the return address), calls
# fn, stores its eax in *result and returns how many argument bytes the
# callee removed from the stack. Only assembly can measure this: the
# compiler is free to adjust %esp around any call it makes itself.
#
# One source for ELF and for PE/COFF, whose C symbols carry a leading '_'
# and which has no .type, .size or GNU-stack note.
#if defined(_WIN32)
#define PROBE _contract_call_measured
#else
#define PROBE contract_call_measured
#endif
        .text
        .globl  PROBE
#if !defined(_WIN32)
        .type   PROBE, @function
#endif
PROBE:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi
        movl    %esp, %edi              # restored after the call, whatever the callee did
        movl    8(%ebp), %eax
        movl    12(%ebp), %esi
        movl    16(%ebp), %ecx
        leal    0(,%ecx,4), %edx
        subl    %edx, %esp
        andl    $-16, %esp              # the i386 ABI wants 16-byte alignment at the call
        xorl    %edx, %edx
1:      cmpl    %ecx, %edx
        jae     2f
        movl    (%esi,%edx,4), %ebx
        movl    %ebx, (%esp,%edx,4)
        incl    %edx
        jmp     1b
2:      movl    %esp, %ebx
        call    *%eax
        movl    %esp, %ecx
        subl    %ebx, %ecx
        movl    20(%ebp), %edx
        testl   %edx, %edx
        jz      3f
        movl    %eax, (%edx)
3:      movl    %ecx, %eax
        movl    %edi, %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret
#if !defined(_WIN32)
        .size   PROBE, .-PROBE
        .section .note.GNU-stack,"",@progbits
#endif
