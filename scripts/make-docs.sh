#!/usr/bin/env bash
# The design notes' pictures: each docs/NAME.dot turned into docs/NAME.svg by Graphviz (dot).
#   scripts/make-docs.sh           writes the SVG files
#   scripts/make-docs.sh --check   fails when a committed SVG differs from what its source gives
#                                  (scripts/test.sh runs it)
# The comparison leaves out the comments, which name Graphviz's version.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
command -v dot >/dev/null || { echo "make-docs: Graphviz's dot is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
check=0
[ "${1:-}" = --check ] && check=1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
stale=()
for source in "$top"/docs/*.dot; do
  svg=${source%.dot}.svg
  dot -Tsvg "$source" -o "$tmp/new.svg"
  if [ "$check" = 1 ]; then
    strip() { perl -0pe 's/<!--.*?-->//gs' "$1"; }
    if [ ! -f "$svg" ] || ! cmp -s <(strip "$tmp/new.svg") <(strip "$svg"); then stale+=("${svg#"$top"/}"); fi
  else
    cp "$tmp/new.svg" "$svg"
    echo "wrote ${svg#"$top"/}"
  fi
done
if [ ${#stale[@]} -gt 0 ]; then
  echo "make-docs: out of date with their sources: ${stale[*]} (run scripts/make-docs.sh and commit them)" >&2
  exit 1
fi
[ "$check" = 1 ] && echo "docs pictures up to date"
exit 0
