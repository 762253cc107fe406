#!/usr/bin/env bash
# The set-up's decisions on a machine that has none of the packages: scripts/install-deps.sh runs
# with a PATH of stand-in commands (no compiler, no Wine, no Xvfb; apt-get and dpkg record what
# they are asked), so nothing is installed. It must ask whether the kernel runs 32-bit programs
# without the packages it is about to install, and then install Wine, Xvfb and xwd in the same run.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
fail=0
check() { # what, condition...
  local what=$1; shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what"; fail=1; fi
}

bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
for tool in bash dirname mktemp chmod rm grep cat; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
log="$bin/calls.log"
printf '#!/bin/sh\necho 0\n' >"$bin/id"
printf '#!/bin/sh\necho "dpkg $*" >>"%s"\n' "$log" >"$bin/dpkg"
printf '#!/bin/sh\necho "apt-get $*" >>"%s"\n' "$log" >"$bin/apt-get"
# A compiler without the 32-bit libraries, as on a fresh machine before g++-multilib.
printf '#!/bin/sh\nexit 1\n' >"$bin/g++"
chmod +x "$bin"/*

# runs-i386.sh answers as it does with the whole toolchain, without any compiler.
expected=no
bash "$top/scripts/runs-i386.sh" && expected=yes
answer=no
PATH="$bin" bash "$top/scripts/runs-i386.sh" && answer=yes
check "runs-i386.sh answers '$expected' without a 32-bit compiler" [ "$answer" = "$expected" ]

PATH="$bin" bash "$top/scripts/install-deps.sh" >"$bin/out.txt" 2>&1
install=$(grep -m1 '^apt-get install' "$log" || true)
check "install-deps.sh installs the 32-bit compiler" grep -qw g++-multilib <<<"$install"
if [ "$expected" = yes ]; then
  for package in wine32 wine xvfb x11-apps; do
    check "install-deps.sh installs $package in the same run" grep -qw "$package" <<<"$install"
  done
  check "the i386 architecture is added before the package lists are read" \
    bash -c "grep -n '' '$log' | grep -m1 -e 'dpkg --add-architecture i386' -e 'apt-get update' | grep -q add-architecture"
else
  check "no Wine where the kernel runs no 32-bit programs" bash -c "! grep -qw wine32 <<<'$install'"
fi
[ $fail -eq 0 ] || { echo "--- install-deps.sh said:"; cat "$bin/out.txt"; echo "--- calls:"; cat "$log"; }
exit $fail
