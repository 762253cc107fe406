#!/usr/bin/env bash
# Every setting the code reads must be in README.md's settings table, and every name of the table
# must be read somewhere. The settings: the environment variables that the library, the board, the
# stand-ins, the tools, the examples, the benchmark, the test support and the scripts read
# (getenv, GetEnvironmentVariable, through a constant or a wrapper of the same file, and the
# scripts' ${NAME-default} forms), the library's registry values and the GL_* options of the CMake
# tree. Names only tests read are listed below and left out. scripts/test.sh runs it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
exec python3 - "$top" <<'EOF'
import os
import re
import sys

top = sys.argv[1]

# Read only by tests or set by the scripts for the benchmark program: not settings of a user.
IGNORED = {
    "RASTER_WORST": "tests: print the worst colour difference of the rasterization comparisons",
    "RASTER_COMBOS": "tests/codegen: run a chosen part of the equivalence test's state table",
    "GLBENCH_PAIR_MAP": "set by scripts/pairs.sh for glbench",
    "GLBENCH_CODE_MAP": "set by scripts/profile.sh for glbench",
    "WINPLAY_RETRY": "set by the input player's launcher for the player",
}
CODE_DIRS = ["opengl32", "ravix2x", "standin", "tools", "examples", "bench", "tests/support", "tests/winplay"]

read_call = re.compile(r'\b(?:std::)?(?:getenv|GetEnvironmentVariable[AW]?)\s*\(\s*([^,)]*)')
literal = re.compile(r'^"([A-Za-z_][A-Za-z0-9_]*)"$')
identifier = re.compile(r'^[A-Za-z_][A-Za-z0-9_]*$')

sources = []
for d in CODE_DIRS:
    for root, _, files in os.walk(os.path.join(top, d)):
        for f in files:
            if f.endswith((".c", ".cpp", ".h", ".inc")):
                path = os.path.join(root, f)
                with open(path, encoding="utf-8", errors="replace") as fh:
                    sources.append((os.path.relpath(path, top), fh.read()))

# Constants that name a variable: kName[] = "NAME" or kName = "NAME".
constants = {}
for _, text in sources:
    for m in re.finditer(r'\b([A-Za-z_]\w*)\s*(?:\[\s*\])?\s*=\s*"([A-Z_][A-Z0-9_]*)"', text):
        constants[m.group(1)] = m.group(2)

found = {}  # name -> first place it is read
problems = []


def note(name, where):
    found.setdefault(name, where)


for path, text in sources:
    for m in read_call.finditer(text):
        arg = m.group(1).strip()
        line = text.count("\n", 0, m.start()) + 1
        where = f"{path}:{line}"
        if literal.match(arg):
            note(literal.match(arg).group(1), where)
            continue
        if identifier.match(arg) and arg in constants:
            note(constants[arg], where)
            continue
        if identifier.match(arg):
            # A parameter of the enclosing function: the names the file passes to that function.
            head = text[:m.start()]
            defs = list(re.finditer(r'\b([A-Za-z_]\w*)\s*\(([^()]*\b' + re.escape(arg) + r'\b[^()]*)\)\s*(?:const\s*)?\{', head))
            if defs:
                wrapper = defs[-1].group(1)
                calls = re.findall(r'\b' + re.escape(wrapper) + r'\s*\(\s*"([A-Za-z_][A-Za-z0-9_]*)"', text)
                if calls:
                    for c in calls:
                        note(c, where)
                    continue
        problems.append(f"{where}: cannot tell which variable getenv({arg}) reads")

# The registry values the library reads.
for path, text in sources:
    for m in re.finditer(r'__wglReadRegistryDword\s*\(\s*"(\w+)"', text):
        note(m.group(1), f"{path}:{text.count(chr(10), 0, m.start()) + 1}")

# The scripts' settings: ${NAME-x}, ${NAME:-x}, ${NAME:+x} of names in capitals.
scripts = os.path.join(top, "scripts")
for f in sorted(os.listdir(scripts)):
    if not f.endswith(".sh"):
        continue
    # Comment lines left out (their text may show the forms).
    lines = open(os.path.join(scripts, f), encoding="utf-8").read().splitlines()
    text = "\n".join("" if l.lstrip().startswith("#") else l for l in lines)
    for m in re.finditer(r'\$\{([A-Z][A-Z0-9_]*)(?::?-|:\+)', text):
        note(m.group(1), f"scripts/{f}:{text.count(chr(10), 0, m.start()) + 1}")

# The CMake tree's own options.
for root, _, files in os.walk(top):
    if "/build" in root[len(top):] or "/.git" in root[len(top):]:
        continue
    for f in files:
        if f == "CMakeLists.txt" or f.endswith(".cmake"):
            path = os.path.join(root, f)
            text = open(path, encoding="utf-8").read()
            for m in re.finditer(r'\b(?:option\(\s*|set\(\s*)(GL_[A-Z_]+)\b[^)]*?(?:CACHE|"|\bOFF\b|\bON\b)', text):
                if m.group(0).startswith("option") or "CACHE" in m.group(0):
                    note(m.group(1), os.path.relpath(path, top))

# The settings table: the rows after a "## Settings" heading; the names in the first column.
readme = open(os.path.join(top, "README.md"), encoding="utf-8").read()
section = re.search(r'^## Settings\s*$(.*?)(?=^## |\Z)', readme, re.M | re.S)
if not section:
    print("check-settings: README.md has no '## Settings' section", file=sys.stderr)
    sys.exit(1)
table = set()
for row in section.group(1).splitlines():
    if row.startswith("|") and not re.match(r'^\|\s*-', row):
        first = row.split("|")[1]
        table.update(re.findall(r'`([^`]+)`', first))

for name in IGNORED:
    found.pop(name, None)
missing = sorted(n for n in found if n not in table)
unread = sorted(n for n in table if n not in found)
for n in missing:
    problems.append(f"{found[n]}: {n} is read but is not in README.md's settings table")
for n in unread:
    problems.append(f"README.md: {n} is in the settings table but nothing reads it")
if problems:
    print("\n".join(problems), file=sys.stderr)
    sys.exit(1)
print(f"settings: the {len(found)} names read are those of README.md's table")
EOF
