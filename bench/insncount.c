/* qemu TCG plugin: counts the guest instructions a program executes.
 * Each translated block gets an inline add of 1 to its own execution
 * counter, so the count costs no helper call; at exit the total (runs x
 * instructions of every block) goes to the file named by the plugin argument
 * "out=<path>" (stderr when absent).
 *
 * An instruction that straddles a page boundary: qemu hands the plugin the
 * block before it with the instruction's first bytes as its last instruction,
 * then runs the instruction in a block of its own, which starts at the same
 * address and whose first instruction crosses the page. Such a last
 * instruction is not counted (blockCount in pageblocks.h), so that where the
 * program's code lies does not change its count.
 * Built natively (it runs inside qemu), against qemu's stable plugin API
 * (qemu_plugin.h). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "qemu_plugin.h"
#include "pageblocks.h"

static char outPath[4096];

static void onTranslate(qemu_plugin_id_t id, struct qemu_plugin_tb *tb) {
    (void)id;
    Block *b = blockOf(tb);
    if (b) qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &b->runs, 1);
}

static void onExit(qemu_plugin_id_t id, void *p) {
    (void)id; (void)p;
    uint64_t insns = 0;
    for (int i = 0; i < kBuckets; i++)
        for (Block *b = buckets[i]; b; b = b->next) insns += b->runs * blockCount(b);
    FILE *f = outPath[0] ? fopen(outPath, "w") : stderr;
    if (!f) return;
    fprintf(f, "%llu\n", (unsigned long long)insns);
    if (f != stderr) fclose(f);
}

__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info,
                                                               int argc, char **argv) {
    (void)info;
    for (int i = 0; i < argc; i++)
        if (strncmp(argv[i], "out=", 4) == 0) snprintf(outPath, sizeof outPath, "%s", argv[i] + 4);
    qemu_plugin_register_vcpu_tb_trans_cb(id, onTranslate);
    qemu_plugin_register_atexit_cb(id, onExit, NULL);
    return 0;
}
