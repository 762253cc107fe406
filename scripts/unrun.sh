#!/usr/bin/env bash
# Generated code that never runs: runs a glbench scene as profile.sh -l does
# and prints, for each generated routine whose name holds NAME, the
# instructions from its entry to the last one executed, how many of them ran,
# and the longest runs of instructions that never ran (offset from the entry,
# length, first instruction). Counts are of decoded instructions: the data an
# entry keeps between its code (jump tables, words) counts as instructions.
#   scripts/unrun.sh [-n RUNS] NAME scene [cpp]
set -euo pipefail
runs=12
if [ "${1:-}" = "-n" ]; then runs=$2; shift 2; fi
[ $# -ge 2 ] || { echo "usage: scripts/unrun.sh [-n RUNS] NAME scene [cpp]" >&2; exit 2; }
name=$1; shift
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/profile.sh" -l "$name" "$@" >/dev/null
out="$top/build/bench"
python3 - "$out/listing-f" "$out/codemap" "$name" "$runs" <<'PY'
import os, re, subprocess, sys
listing, codemap, name, runs = sys.argv[1:]
ran = set()
for line in open(listing):
    ran.add(int(line.split(" ", 1)[0], 16))
for line in open(codemap):
    start, end, what, path, entry = line.split()
    if name not in what: continue
    start, end, entry = int(start, 16), int(end, 16), int(entry, 16)
    mine = [a for a in ran if start <= a < end]
    if not mine:
        print("[%s] never ran" % what); continue
    last = max(mine)
    text = subprocess.run(["objdump", "-D", "-b", "binary", "-mi386", "--adjust-vma=%#x" % start,
                           "--start-address=%#x" % entry, "--stop-address=%#x" % (last + 1), path],
                          capture_output=True, text=True).stdout
    code = [(int(m.group(1), 16), m.group(2)) for m in re.finditer(r"^\s*([0-9a-f]+):\t[0-9a-f ]+\t(.*)$", text, re.M)]
    gaps, gap = [], None
    for a, insn in code:
        if a in ran:
            if gap: gaps.append(gap)
            gap = None
        elif gap: gap[1] += 1
        else: gap = [a, 1, insn]
    done = sum(1 for a, _ in code if a in ran)
    print("[%s] %d bytes, %d instructions, %d ran, %d never" % (what, last + 1 - entry, len(code), done, len(code) - done))
    for a, n, insn in sorted(gaps, key=lambda g: -g[1])[: int(runs)]:
        print("  entry%+6d %5d  %s" % (a - entry, n, insn.strip()[:60]))
PY
