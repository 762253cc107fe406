#!/usr/bin/env bash
# A Wine session for the Windows programs: a prefix of its own (DIR/prefix, made once and kept),
# an Xvfb on a free display and a wineserver that stays up until the session stops.
#   scripts/wine-session.sh start [DIR]    starts it (DIR: build/wine)
#   scripts/wine-session.sh stop [DIR]     stops its wineserver and its Xvfb
# DIR/session.env holds the session's DISPLAY, WINEPREFIX and Xvfb's process; scripts/wine-run.sh
# reads it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
step=${1:-}
dir=${2:-$top/build/wine}
env_file="$dir/session.env"

stop() {
  [ -f "$env_file" ] || return 0
  # shellcheck disable=SC1090
  (. "$env_file"
   WINEPREFIX="$WINEPREFIX" wineserver -k 2>/dev/null || true
   kill "$XVFB_PID" 2>/dev/null || true)
  rm -f "$env_file"
}

case "$step" in
  start) ;;
  stop) stop; exit 0 ;;
  *) echo "usage: wine-session.sh start|stop [DIR]" >&2; exit 2 ;;
esac

if ! command -v wine >/dev/null || ! command -v Xvfb >/dev/null; then
  echo "wine-session: wine or Xvfb is not installed (scripts/install-deps.sh installs them)" >&2
  exit 1
fi
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
env_file="$dir/session.env"
stop

# Xvfb picks a free display and writes its number.
rm -f "$dir/display"
setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$dir/display" ] && break
  sleep 0.1
done
display=$(head -n 1 "$dir/display" 2>/dev/null || true)
if [ -z "$display" ]; then
  kill "$xvfb" 2>/dev/null || true
  echo "wine-session: Xvfb did not start ($dir/xvfb.log)" >&2
  exit 1
fi

export DISPLAY=":$display" WINEPREFIX="$dir/prefix" WINEARCH=win32 WINEDEBUG=fixme-all
printf 'export DISPLAY=%q WINEPREFIX=%q WINEARCH=win32 XVFB_PID=%q\n' "$DISPLAY" "$WINEPREFIX" "$xvfb" >"$env_file"

# The prefix: one made once per checkout (build/wine-template: no .NET or HTML engine to install,
# no crash dialog, and the desktops the programs run on: a virtual desktop of 1024x768, the
# stand-in's, or of the size a run names), each session's a copy of it whose files are hard links
# (Wine's DLLs take nearly 600 MB a prefix), except the files Wine rewrites, copied whole.
template=$top/build/wine-template
make_template() {
  [ -f "$template/.made" ] && return 0
  rm -rf "$template"
  WINEPREFIX="$template" WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >"$dir/wineboot.log" 2>&1 ||
    { tail -20 "$dir/wineboot.log"; echo "wine-session: wineboot failed" >&2; return 1; }
  reg() { WINEPREFIX="$template" wine reg add "$1" /v "$2" /d "$3" ${4:+/t "$4"} /f >/dev/null 2>>"$dir/wineboot.log"; }
  reg 'HKCU\Software\Wine\WineDbg' ShowCrashDialog 0 REG_DWORD
  reg 'HKCU\Software\Wine\Explorer' Desktop Default
  for size in 1024x768 640x480 800x600; do reg 'HKCU\Software\Wine\Explorer\Desktops' "$size" "$size"; done
  reg 'HKCU\Software\Wine\Explorer\Desktops' Default 1024x768
  WINEPREFIX="$template" wineserver -w
  touch "$template/.made"
}
if [ ! -f "$WINEPREFIX/.made" ]; then
  mkdir -p "$(dirname "$template")"
  # Sessions start at the same time: one makes the template, the others wait for it.
  (flock 9 && make_template) 9>"$template.lock" || { stop; exit 1; }
  rm -rf "$WINEPREFIX"
  cp -al "$template" "$WINEPREFIX"
  find "$template" -maxdepth 1 -type f \( -name '*.reg' -o -name '.update-timestamp' \) -printf '%f\n' |
    while read -r name; do cp --remove-destination "$template/$name" "$WINEPREFIX/$name"; done
fi
# The wineserver stays up for the session, and its services with it: each program then starts in
# a fraction of a second. None of them keeps the caller's output open.
wineserver -p </dev/null >>"$dir/wineboot.log" 2>&1
wine wineboot </dev/null >>"$dir/wineboot.log" 2>&1
echo "wine session: display :$display, prefix $WINEPREFIX"
