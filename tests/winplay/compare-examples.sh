#!/usr/bin/env bash
# Runs each example (all, or those named) under its script on the host (under the stand-in) and
# under Wine (through winplay.exe), both on the board with its frames dumped, in fresh folders
# under build/winplay-runs/<name>/{host,wine} holding a copy of the example's Data; prints both
# exit codes and the frame-by-frame comparison (compare-runs.py). The Wine runs go through
# scripts/wine-run.sh (in the session WINE_SESSION names, else in one of their own).
# Usage: compare-examples.sh [NAME...]   (LEVELS and PIXELS: compare-runs.py's tolerances)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
host_bin="$top/build/host/examples" win_bin="$top/build/win/bin"
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(spincube tutorial quadrics fonttext picking arrays crate outlines)
run=()
bash "$top/scripts/runs-i386.sh" || run=(qemu-i386)
failed=0
for name in "${names[@]}"; do
  script="$top/examples/$name/$name.txt"
  for side in host wine; do
    dir="$top/build/winplay-runs/$name/$side"
    rm -rf "$dir" && mkdir -p "$dir"
    [ -d "$top/examples/$name/Data" ] && cp -r "$top/examples/$name/Data" "$dir/Data"
  done
  (cd "$top/build/winplay-runs/$name/host" && env -u QRB_USESW -u OPENGL32_DUMP_DIR STANDIN_INPUT="$script" \
     RAVIX2X_DUMP_DIR="$PWD" "${run[@]}" "$host_bin/$name" >output.txt 2>&1)
  host_code=$?
  (cd "$top/build/winplay-runs/$name/wine" && env -u QRB_USESW -u OPENGL32_DUMP_DIR STANDIN_INPUT="$script" \
     RAVIX2X_DUMP_DIR="$PWD" bash "$top/scripts/wine-run.sh" "$win_bin/$name.exe" >output.txt 2>&1)
  wine_code=$?
  echo "== $name: exit code $host_code on the host, $wine_code under Wine"
  [ "$host_code" = "$wine_code" ] || failed=1
  python3 "$here/compare-runs.py" "$top/build/winplay-runs/$name/host" "$top/build/winplay-runs/$name/wine" \
    "ravix2x-*.bmp" "${LEVELS:-8}" "${PIXELS:-0}" || failed=1
  for shots in "$top/build/winplay-runs/$name/host"/shot*.bmp; do
    [ -e "$shots" ] || break
    python3 "$here/compare-runs.py" "$top/build/winplay-runs/$name/host" "$top/build/winplay-runs/$name/wine" \
      "shot*.bmp" "${LEVELS:-8}" "${PIXELS:-0}" | sed 's/^/screenshots: /' || failed=1
    break
  done
done
exit "$failed"
