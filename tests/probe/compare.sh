#!/usr/bin/env bash
# compare.sh EXPECTED COMMAND...: runs the probe and compares what it prints with EXPECTED (the
# platform's answers); prints the differences and fails on any.
set -uo pipefail
expected=$1
shift
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$@" | tr -d '\r' >"$out"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "the probe exited with $status"
  exit 1
fi
if ! diff -u "$expected" "$out"; then
  echo "the stand-in's answers differ from the platform's ($(diff "$expected" "$out" | grep -c '^[<>]') lines)"
  exit 1
fi
echo "$(wc -l <"$expected") answers as the platform gives them"
