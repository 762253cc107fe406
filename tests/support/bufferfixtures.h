// Test buffers: deterministic bytes, and a page between two inaccessible
// ones (a read or write past either end of it faults).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/mman.h>
#include <unistd.h>

// Deterministic bytes with the extremes 0 and 255 among them.
static inline uint8_t spanTestByte(uint32_t seed) {
    seed = seed * 2654435761u + 0x9E3779B9u;
    seed ^= seed >> 15;
    const uint8_t b = (uint8_t)(seed >> 8);
    if (b < 24) return 0;
    if (b > 232) return 255;
    return b;
}

// A page of colour buffer between two inaccessible ones.
struct GuardedPage {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    uint8_t* block = nullptr;
    GuardedPage() {
        block = (uint8_t*)mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) return;
        mprotect(block, page, PROT_NONE);
        mprotect(block + 2 * page, page, PROT_NONE);
    }
    ~GuardedPage() {
        if (block != MAP_FAILED) munmap(block, 3 * page);
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;
    uint8_t* begin() const { return block + page; }
    uint8_t* end() const { return block + 2 * page; }
};
