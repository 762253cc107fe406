/* A loop of 100000 turns whose body's second instruction starts PAD + 7
 * bytes into a page: with PAD 4086 it runs on into the next page. */
#ifndef PAD
#define PAD 4000
#endif
#define TEXT2(x) #x
#define TEXT(x) TEXT2(x)

int main(void) {
    int n;
    __asm__ volatile(
        "    jmp 2f\n"
        "    .p2align 12\n"
        "    .skip " TEXT(PAD) ", 0x90\n"
        "2:  movl $100000, %%ecx\n"
        "1:  addl %%eax, %%edx\n"
        "    movl $0x12345678, %%eax\n"
        "    subl $1, %%ecx\n"
        "    jnz 1b\n"
        "    movl %%edx, %0\n"
        : "=r"(n)
        :
        : "eax", "ecx", "edx", "cc");
    return n == 12345;
}
