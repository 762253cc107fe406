#!/usr/bin/env bash
# Runs a tool through the main job's script twice, the host program and the Windows program under
# Wine (through the input player), on the board or in software, on a 640x480 desktop, and checks
# that both end alike, that the Wine run's frames are the host's, that the window shows the last
# frame at the script's last picture (the host's window picture, and the screenshot of Wine's
# display), and that what the editor saves is byte for byte the host's.
#   tools-test.sh board|software mdgview|targedit HOST_BIN WINDOWS_BIN WORK_DIR
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
mode=$1 program=$2 host_bin=$3 windows_bin=$4 work=$5
case "$program" in
  mdgview) folder=viewer script=$top/samples/viewer.txt picture=viewer-3-end columns=634 ;;
  targedit) folder=editor script=$top/samples/editor.txt picture=editor-4-end columns=435 ;;
  *) echo "tools-test: unknown program $program" >&2; exit 2 ;;
esac
rm -rf "$work"
mkdir -p "$work"
python3 "$top/samples/make-samples.py" "$work/host" >/dev/null || exit 1
cp -r "$work/host" "$work/wine"
export STANDIN_DISPLAY=640x480 STANDIN_INPUT=$script
unset QRB_USESW RAVIX2X_DUMP_DIR OPENGL32_DUMP_DIR TOOLS_FRAME_DIR
if [ "$mode" = board ]; then
  frames=RAVIX2X_DUMP_DIR prefix=ravix2x-
else
  export QRB_USESW=1
  frames=OPENGL32_DUMP_DIR prefix=opengl32-
fi
run=()
bash "$top/scripts/runs-i386.sh" || run=(qemu-i386)
mkdir -p "$work/host-frames" "$work/wine-frames"
(cd "$work/host/$folder" && env "$frames=$work/host-frames" "${run[@]}" "$host_bin/$program" >"$work/host.log" 2>&1)
host_status=$?
(cd "$work/wine/$folder" && env "$frames=$work/wine-frames" bash "$top/scripts/wine-run.sh" \
   "$windows_bin/$program.exe" >"$work/wine.log" 2>&1)
wine_status=$?
cat "$work/wine.log"
failed=0
echo "$program ($mode): exit code $wine_status under Wine, $host_status on the host"
[ "$wine_status" -eq "$host_status" ] || failed=1
python3 "$(dirname "$0")/compare-runs.py" "$work/host-frames" "$work/wine-frames" "$prefix" || failed=1
# The tools' client area on the 640x480 desktop is 634x436; the editor's panel, drawn after the
# swap right of its square view, is left out.
for run in host wine; do
  last=$(ls "$work/$run-frames" | sort | tail -n 1)
  python3 "$top/scripts/check-window-pictures.py" "$work/$run/$folder/$picture.bmp" "$work/$run-frames/$last" \
    634x436 "$columns" || failed=1
done
if [ "$program" = targedit ]; then
  if cmp -s "$work/host/editor/saved.ttd" "$work/wine/editor/saved.ttd"; then
    echo "targedit ($mode): saved.ttd under Wine is byte for byte the host's"
  else
    echo "targedit ($mode): saved.ttd differs from the host's (or is missing)"
    failed=1
  fi
fi
exit "$failed"
