#!/usr/bin/env bash
# Exits 0 when this host runs 32-bit x86 programs natively (or through a registered emulator).
# Asks with a hand-made 96-byte i386 ELF program (exit(42) through int 0x80), so that the answer
# needs no compiler, no 32-bit libraries and nothing else that scripts/install-deps.sh installs.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
# ELF header, one PT_LOAD program header (the file at 0x08048000, read and execute), the code at
# 0x08048054: mov eax, 1; mov ebx, 42; int 0x80.
printf '\177ELF\1\1\1\0\0\0\0\0\0\0\0\0\2\0\3\0\1\0\0\0\124\200\4\010\064\0\0\0\0\0\0\0\0\0\0\0\064\0\040\0\1\0\0\0\0\0\0\0' >"$dir/probe"
printf '\1\0\0\0\0\0\0\0\0\200\4\010\0\200\4\010\140\0\0\0\140\0\0\0\5\0\0\0\0\020\0\0' >>"$dir/probe"
printf '\270\1\0\0\0\273\052\0\0\0\315\200' >>"$dir/probe"
chmod +x "$dir/probe"
"$dir/probe" 2>/dev/null
[ $? -eq 42 ]
