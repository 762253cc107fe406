/* The translated blocks of the counting plugins, one record per block start
 * and length (blocks translated more than once share one), and the count of
 * a block's instructions less a last one that only begins on its page.
 *
 * qemu translates an instruction that straddles a page boundary twice: first
 * as the last instruction of the block before it (a decode of its first
 * bytes), which then ends before it, and again as the first instruction of a
 * block of its own at the same address, which runs it. The first is found by
 * the second: a block whose last instruction lies within an instruction's
 * length of its page's end, where another block starts with an instruction
 * that crosses the page. */
#ifndef BENCH_PAGEBLOCKS_H
#define BENCH_PAGEBLOCKS_H
#include <stdint.h>
#include <stdlib.h>

#include "qemu_plugin.h"

typedef struct Block {
    uint64_t vaddr, insns, runs;
    uint64_t last;     /* address of the last instruction */
    int firstCrosses;  /* the first instruction runs on into the next page */
    struct Block *next;
    uint64_t *insnAt;  /* listing only: each instruction's address and text */
    char **insnText;
} Block;

enum { kBuckets = 1 << 16, kPage = 4096 };
static Block *buckets[kBuckets];

static inline Block **bucketOf(uint64_t vaddr) { return &buckets[(vaddr ^ (vaddr >> 16)) & (kBuckets - 1)]; }

/* The record of a block (made on its first translation); null without memory. */
static Block *blockOf(struct qemu_plugin_tb *tb) {
    const uint64_t vaddr = qemu_plugin_tb_vaddr(tb);
    const uint64_t insns = qemu_plugin_tb_n_insns(tb);
    Block **slot = bucketOf(vaddr);
    Block *b = *slot;
    while (b && !(b->vaddr == vaddr && b->insns == insns)) b = b->next;
    if (b || !insns) return b;
    b = calloc(1, sizeof *b);
    if (!b) return NULL;
    const struct qemu_plugin_insn *first = qemu_plugin_tb_get_insn(tb, 0);
    const struct qemu_plugin_insn *last = qemu_plugin_tb_get_insn(tb, insns - 1);
    const uint64_t f = qemu_plugin_insn_vaddr(first), fs = qemu_plugin_insn_size(first);
    b->vaddr = vaddr, b->insns = insns;
    b->last = qemu_plugin_insn_vaddr(last);
    b->firstCrosses = fs > 0 && f / kPage != (f + fs - 1) / kPage;
    b->next = *slot;
    *slot = b;
    return b;
}

/* Whether the block's last instruction is the first part of one that a block
 * of its own runs. */
static int lastIsPartial(const Block *b) {
    if (b->insns < 2 || kPage - b->last % kPage > 15) return 0;  /* 15: the longest instruction */
    for (const Block *c = *bucketOf(b->last); c; c = c->next)
        if (c->vaddr == b->last && c->firstCrosses) return 1;
    return 0;
}

/* The instructions one run of the block executes. */
static uint64_t blockCount(const Block *b) { return b->insns - (uint64_t)lastIsPartial(b); }

#endif
