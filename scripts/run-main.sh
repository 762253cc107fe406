#!/usr/bin/env bash
# The main job: builds the two tool programs in both flavours, makes the sample data, then runs each on it
# twice with a scripted user, once on the simulated ravix2x board and once in software
# ("QRB_USESW"), writing every frame as a .bmp, and compares the last frames of the two runs. Then
# the Windows programs (mdgview.exe, targedit.exe) take the same steps under Wine, board and
# software, and their frames are compared with the host's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
start=$(date +%s)
out="$top/build/main"
rm -rf "$out"
mkdir -p "$out"
# The two programs in both flavours (the Windows ones with OPENGL32.dll and ravix2x.dll).
jobs=$(nproc 2>/dev/null || echo 4)
build() {  # FLAVOUR TOOLCHAIN TARGETS...
  local flavour=$1 toolchain=$2
  shift 2
  { cmake -S "$top" -B "$top/build/$flavour" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$toolchain" &&
      cmake --build "$top/build/$flavour" --target "$@" -j"$jobs"; } >"$out/build-$flavour.log" 2>&1 ||
    { tail -n 30 "$out/build-$flavour.log"; echo "build failed: $out/build-$flavour.log"; return 1; }
}
build host host-i686.cmake mdgview targedit &
host=$!
build win mingw-i686.cmake mdgview targedit opengl32 ravix2x winplay winplaydll || exit 1
wait "$host" || exit 1
echo "built: $top/build/host/tools/{mdgview,targedit} and $top/build/win/bin/{mdgview,targedit}.exe"
python3 "$top/samples/make-samples.py" "$out"
tools="$top/build/host/tools"
# Host programs run natively where the kernel runs 32-bit x86 code, else under qemu-i386.
run=()
if ! bash "$top/scripts/runs-i386.sh"; then run=(qemu-i386); fi
echo "host programs run ${run[*]:-natively}"

# Both programs run on a desktop of the board's 640x480: the editor's screen-sized window and view
# are then the board's, and both renderings draw the same view from the bottom-left corner.
export STANDIN_DISPLAY=640x480

# Runs PROGRAM in FOLDER with SCRIPT on the board (FRAMES/board) and in software (FRAMES/software);
# prints the frame counts and the comparison of the last frames.
run_pair() {
  local program=$1 folder=$2 script=$3 frames=$4
  mkdir -p "$frames/board" "$frames/software" "$frames/window/board" "$frames/window/software"
  # The board's call trace goes through a pipe: only whether it downloaded textures is kept.
  local fifo="$out/trace.fifo"
  rm -f "$fifo"
  mkfifo "$fifo"
  (grep -c "rvTexDownloadMipMapLevel" <"$fifo" >"$out/texture-downloads" || true) &
  (cd "$folder" && STANDIN_INPUT="$script" RAVIX2X_DUMP_DIR="$frames/board" RAVIX2X_TRACE="$fifo" \
     "${run[@]}" "$tools/$program" >"$frames/board.log" 2>&1) || echo "$program on the board exited with $?"
  # A program that never opened the trace must not leave its reader waiting for a writer.
  exec 3<>"$fifo"
  exec 3>&-
  wait
  rm -f "$fifo"
  # The script's "picture" lines leave whole-window pictures in the program's folder.
  mv "$folder"/*-[0-9]-*.bmp "$frames/window/board/" 2>/dev/null || true
  (cd "$folder" && STANDIN_INPUT="$script" QRB_USESW=1 OPENGL32_DUMP_DIR="$frames/software" \
     "${run[@]}" "$tools/$program" >"$frames/software.log" 2>&1) || echo "$program in software exited with $?"
  mv "$folder"/*-[0-9]-*.bmp "$frames/window/software/" 2>/dev/null || true
  local board software textured=no
  board=$(ls "$frames/board" | sort | tail -n 1)
  software=$(ls "$frames/software" | sort | tail -n 1)
  [ "$(cat "$out/texture-downloads")" -gt 0 ] && textured=yes
  echo "$program: $(ls "$frames/board" | wc -l) board frames in $frames/board, $(ls "$frames/software" | wc -l) software frames in $frames/software"
  echo "$program: whole-window pictures: $(ls "$frames/window/board" | tr '\n' ' ')in $frames/window/board and $frames/window/software"
  if [ -n "$board" ] && [ -n "$software" ]; then
    echo "$program: last frames: $(python3 "$top/scripts/compare-frames.py" "$frames/board/$board" \
      "$frames/software/$software" "$textured")"
  fi
}

# What the window shows: the client area of PROGRAM's picture NAME (the host's whole-window picture,
# or with PREFIX wine/ the screenshot of Wine's display) against the last frame of its run, on the
# board and in software. The editor's panel, drawn after the swap right of its square view, is
# left out.
show_pictures() {
  local program=$1 frames=$2 prefix=$3 name=$4 mode last client columns=()
  last=$(ls "$frames/${prefix}software" | sort | tail -n 1)
  [ -n "$last" ] || return 0
  client=$(python3 -c 'import struct, sys; print("%dx%d" % struct.unpack("<ii", open(sys.argv[1], "rb").read(26)[18:26]))' \
    "$frames/${prefix}software/$last")
  [ "${program%.exe}" = targedit ] && columns=($(( ${client#*x} - 1 )))
  for mode in board software; do
    last=$(ls "$frames/$prefix$mode" | sort | tail -n 1)
    echo "$program, $mode, what the window shows: $(python3 "$top/scripts/check-window-pictures.py" \
      "$frames/${prefix}window/$mode/$name.bmp" "$frames/$prefix$mode/$last" "$client" "${columns[@]}")" || true
  done
}

echo "== mdgview: the sample vase ($out/viewer/s1.mdg, texture blank.bmp), turned and zoomed by a scripted drag"
run_pair mdgview "$out/viewer" "$top/samples/viewer.txt" "$out/frames/mdgview"
show_pictures mdgview "$out/frames/mdgview" "" viewer-3-end
echo "mdgview: output.txt (board run, then software run): $(tr '\n' ' ' <"$out/viewer/output.txt")"

echo "== targedit: the sample tile target file ($out/editor/sample.ttd) edited by a scripted user"
run_pair targedit "$out/editor" "$top/samples/editor.txt" "$out/frames/targedit"
show_pictures targedit "$out/frames/targedit" "" editor-4-end
if [ -f "$out/editor/saved.ttd" ]; then
  echo "targedit: saved $out/editor/saved.ttd ($(stat -c %s "$out/editor/saved.ttd") bytes)"
fi
# The Windows programs under Wine: the same scripts through the input player, in a Wine session of
# the job's own. Their frames go to FRAMES/wine/{board,software}, the scripts' pictures (screenshots of
# the X display, where the board shows its picture in the window and a software context's is not)
# to FRAMES/wine/window/{board,software}.
wine_pair() {
  local program=$1 folder=$2 script=$3 frames=$4
  local wine="$frames/wine"
  mkdir -p "$wine/board" "$wine/software" "$wine/window/board" "$wine/window/software"
  (cd "$folder" && STANDIN_INPUT="$script" RAVIX2X_DUMP_DIR="$wine/board" \
     bash "$top/scripts/wine-run.sh" "$top/build/win/bin/$program.exe" >"$wine/board.log" 2>&1) ||
    echo "$program.exe on the board exited with $?"
  mv "$folder"/*-[0-9]-*.bmp "$wine/window/board/" 2>/dev/null || true
  (cd "$folder" && STANDIN_INPUT="$script" QRB_USESW=1 OPENGL32_DUMP_DIR="$wine/software" \
     bash "$top/scripts/wine-run.sh" "$top/build/win/bin/$program.exe" >"$wine/software.log" 2>&1) ||
    echo "$program.exe in software exited with $?"
  mv "$folder"/*-[0-9]-*.bmp "$wine/window/software/" 2>/dev/null || true
  echo "$program.exe under Wine: $(ls "$wine/board" | wc -l) board frames in $wine/board, $(ls "$wine/software" | wc -l) software frames in $wine/software"
  echo "$program.exe under Wine: window screenshots in $wine/window/board and $wine/window/software"
  echo "$program.exe under Wine, board against the host's: $(python3 "$top/tests/wine/compare-runs.py" "$frames/board" "$wine/board" ravix2x-)"
  echo "$program.exe under Wine, software against the host's: $(python3 "$top/tests/wine/compare-runs.py" "$frames/software" "$wine/software" opengl32-)"
}
if why=$(bash "$top/scripts/wine-ready.sh"); then
  export WINE_SESSION="$out/wine"
  bash "$top/scripts/wine-session.sh" start "$WINE_SESSION" >/dev/null
  trap 'bash "$top/scripts/wine-session.sh" stop "$WINE_SESSION"' EXIT
  # Fresh data: the host runs above changed what the programs write.
  python3 "$top/samples/make-samples.py" "$out/wine-data" >/dev/null
  echo "== mdgview.exe and targedit.exe under Wine (data in $out/wine-data)"
  wine_pair mdgview "$out/wine-data/viewer" "$top/samples/viewer.txt" "$out/frames/mdgview"
  show_pictures mdgview.exe "$out/frames/mdgview" wine/ viewer-3-end
  wine_pair targedit "$out/wine-data/editor" "$top/samples/editor.txt" "$out/frames/targedit"
  show_pictures targedit.exe "$out/frames/targedit" wine/ editor-4-end
  if cmp -s "$out/editor/saved.ttd" "$out/wine-data/editor/saved.ttd"; then
    echo "targedit.exe: saved $out/wine-data/editor/saved.ttd, byte for byte the host's"
  else
    echo "targedit.exe: $out/wine-data/editor/saved.ttd differs from the host's (or is missing)"
  fi
else
  echo "== the Windows programs were not run under Wine: $why"
fi
echo "== done in $(( $(date +%s) - start )) s"
