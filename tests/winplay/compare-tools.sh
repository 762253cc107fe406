#!/usr/bin/env bash
# Runs mdgview and targedit under the main job's scripts (samples/viewer.txt, samples/editor.txt)
# on a 640x480 desktop, on the host (under the stand-in) and under Wine (through winplay.exe), each
# in its own copy of the sample data (build/winplay-runs/tools/{host,wine}), on the board with its
# frames dumped into frames/<program>; prints the exit codes, the frame-by-frame comparison, the
# programs' output.txt and whether targedit saved the same saved.ttd. The Wine runs go through
# scripts/wine-run.sh (in the session WINE_SESSION names, else in one of their own).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
host_bin="$top/build/host/tools" win_bin="$top/build/win/bin"
out="$top/build/winplay-runs/tools"
run=()
bash "$top/scripts/runs-i386.sh" || run=(qemu-i386)
export STANDIN_DISPLAY=640x480
failed=0
for side in host wine; do
  rm -rf "$out/$side" && mkdir -p "$out/$side"
  python3 "$top/samples/make-samples.py" "$out/$side" >/dev/null
done
for pair in mdgview:viewer targedit:editor; do
  program=${pair%%:*} folder=${pair##*:}
  script="$top/samples/$folder.txt"
  for side in host wine; do
    mkdir -p "$out/$side/frames/$program"
  done
  (cd "$out/host/$folder" && env -u QRB_USESW STANDIN_INPUT="$script" RAVIX2X_DUMP_DIR="$out/host/frames/$program" \
     "${run[@]}" "$host_bin/$program" >"$out/host/$program.log" 2>&1)
  host_code=$?
  (cd "$out/wine/$folder" && env -u QRB_USESW STANDIN_INPUT="$script" RAVIX2X_DUMP_DIR="$out/wine/frames/$program" \
     bash "$top/scripts/wine-run.sh" "$win_bin/$program.exe" >"$out/wine/$program.log" 2>&1)
  wine_code=$?
  echo "== $program: exit code $host_code on the host, $wine_code under Wine"
  [ "$host_code" = "$wine_code" ] || failed=1
  python3 "$here/compare-runs.py" "$out/host/frames/$program" "$out/wine/frames/$program" \
    "ravix2x-*.bmp" "${LEVELS:-8}" "${PIXELS:-0}" || failed=1
done
echo "mdgview output.txt: host \"$(tr '\n' ' ' <"$out/host/viewer/output.txt" 2>/dev/null)\"," \
  "Wine \"$(tr '\n' ' ' <"$out/wine/viewer/output.txt" 2>/dev/null)\""
if cmp -s "$out/host/editor/saved.ttd" "$out/wine/editor/saved.ttd"; then
  echo "targedit saved.ttd: the same on both ($(stat -c %s "$out/host/editor/saved.ttd") bytes)"
else
  echo "targedit saved.ttd: differs (or is missing)"
  failed=1
fi
exit "$failed"
