#!/usr/bin/env bash
# Checks that every program and DLL of the Windows build starts on a bare Windows: each imports
# only the system's own DLLs and ours (no MinGW runtime such as libgcc_s_dw2-1.dll,
# libstdc++-6.dll or libwinpthread-1.dll).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bin="$top/build/win/bin"
ours="opengl32.dll ravix2x.dll winplay.dll"
system="kernel32.dll user32.dll gdi32.dll advapi32.dll msvcrt.dll winmm.dll comdlg32.dll comctl32.dll
        glu32.dll psapi.dll shell32.dll ole32.dll ntdll.dll"
allowed=" $(echo $ours $system) "
failed=0 count=0
shopt -s nullglob
for file in "$bin"/*.exe "$bin"/*.dll; do
  count=$((count + 1))
  for dll in $(i686-w64-mingw32-objdump -p "$file" | awk '/DLL Name:/{print tolower($3)}'); do
    case "$allowed" in
      *" $dll "*) ;;
      *) echo "$(basename "$file") imports $dll, which is neither the system's nor ours"; failed=1 ;;
    esac
  done
done
[ "$count" -gt 0 ] || { echo "no programs or DLLs in $bin"; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "imports ok: $count programs and DLLs import only the system's DLLs and ours"
