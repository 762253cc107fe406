#!/usr/bin/env bash
# Whether this machine can run the Windows programs under Wine. Exits 0 when it can; else prints
# one line saying why not and what to install, and exits 2 when the kernel runs no 32-bit x86
# programs (32-bit Wine cannot run at all: nothing to install) or 1 when a package is missing or
# does not work.
set -u
dir=$(dirname "$0")
if ! bash "$dir/runs-i386.sh"; then
  echo "this kernel does not run 32-bit x86 programs, which 32-bit Wine needs"
  exit 2
fi
missing=()
{ command -v wine >/dev/null && [ -x /usr/lib/wine/wine ]; } || missing+=("32-bit Wine (packages wine32 and wine, with the i386 architecture)")
command -v Xvfb >/dev/null || missing+=("Xvfb (package xvfb)")
command -v xwd >/dev/null || missing+=("xwd (package x11-apps)")
if [ ${#missing[@]} -gt 0 ]; then
  list=$(printf '%s, ' "${missing[@]}")
  echo "missing: ${list%, }; bash scripts/install-deps.sh installs them"
  exit 1
fi
if ! version=$(wine --version 2>/dev/null) || [ -z "$version" ]; then
  echo "Wine is installed but does not start ('wine --version' fails); reinstall it: apt-get install --reinstall wine32 wine"
  exit 1
fi
exit 0
