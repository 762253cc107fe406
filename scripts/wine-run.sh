#!/usr/bin/env bash
# Runs a Windows program of the build under Wine, as a user would: OPENGL32.dll and ravix2x.dll
# beside it (build/win/bin) and WINEDLLOVERRIDES=opengl32=n, so that it loads our library and never
# Wine's own. It runs through the input player's launcher (winplay.exe) on a desktop of its own;
# with STANDIN_INPUT set, it plays that script. Exits with the program's exit code, or 125 when the run went wrong in a way the
# exit code does not show: Wine reported an error naming our DLLs, or the program crashed.
#   scripts/wine-run.sh PROGRAM.exe [ARGS...]
# It runs in the session scripts/wine-session.sh started (WINE_SESSION: its folder, build/wine),
# or, when none is up, in a session of its own that it stops at the end.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: wine-run.sh PROGRAM.exe [ARGS...]" >&2; exit 2; }
session=${WINE_SESSION:-$top/build/wine}
own=""
if [ ! -f "$session/session.env" ]; then
  session=$(mktemp -d "$top/build/wine-run.XXXXXX")
  own=$session
  bash "$top/scripts/wine-session.sh" start "$session" >/dev/null || exit 125
  trap 'bash "$top/scripts/wine-session.sh" stop "$own"; rm -rf "$own"' EXIT
fi
# shellcheck disable=SC1091
. "$session/session.env"
export WINEDEBUG=${WINEDEBUG:-fixme-all}
export WINEDLLOVERRIDES="opengl32=n;mscoree,mshtml="
program=$1
shift
# Through the input player's launcher: the program runs on a desktop of its own (programs that
# share one take the activation from each other), of the size STANDIN_DISPLAY names (1024x768),
# and with STANDIN_INPUT set it plays that script.
player="$(dirname "$program")/winplay.exe"
[ -f "$player" ] || player="$top/build/win/bin/winplay.exe"
[ -f "$player" ] || { echo "wine-run: no winplay.exe beside $program or in build/win/bin" >&2; exit 125; }
command=(wine "$player" "$program" "$@")
# The program's output goes through files: Wine's services and desktop process, started on
# demand by the first program of a session, inherit its output and keep it open for the session.
# A message box that the program (not its script) puts up is an error box: the run stops at once,
# with its text (Wine's msgbox channel reports each box's text); so does a run that outlasts
# WINE_RUN_TIMEOUT seconds (300), leaving a screenshot of the display beside the program.
out=$(mktemp) log=$(mktemp)
export WINEDEBUG="$WINEDEBUG,trace+msgbox"
"${command[@]}" </dev/null >"$out" 2>"$log" &
pid=$!
limit=$(( $(date +%s) + ${WINE_RUN_TIMEOUT:-300} ))
status=""
while kill -0 "$pid" 2>/dev/null; do
  if grep -q 'trace:msgbox:' "$log"; then
    echo "wine-run: error box: $(grep -m1 'trace:msgbox:' "$log" | sed 's/.*MSGBOX_OnInit //')" >&2
    status=125
    break
  fi
  if [ "$(date +%s)" -ge "$limit" ]; then
    shot="$(dirname "$program")/wine-timeout-$(basename "$program" .exe).xwd"
    xwd -root -silent -display "$DISPLAY" >"$shot" 2>/dev/null || true
    echo "wine-run: $program still runs after ${WINE_RUN_TIMEOUT:-300} s (screenshot: $shot)" >&2
    status=125
    break
  fi
  sleep 0.1
done
if [ -n "$status" ]; then
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
else
  wait "$pid"
  status=$?
fi
cat "$out"
grep -v 'trace:msgbox:' "$log" >&2
if grep -iE '^[0-9a-f]*:?err:.*(opengl32|ravix2x)' "$log" >&2; then
  echo "wine-run: Wine reported errors naming our DLLs" >&2
  status=125
fi
if grep -E 'Unhandled (exception|page fault)|wine: (Unhandled|Call from)' "$log" >&2; then
  echo "wine-run: the program crashed" >&2
  status=125
fi
rm -f "$out" "$log"
exit "$status"
