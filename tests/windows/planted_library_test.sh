#!/usr/bin/env bash
# A library planted beside tarvel.exe under the name of a system library Tarvel loads as it
# runs never runs inside Tarvel: those come from the system folder only. Wine is told to
# prefer a library beside the program to its own (native, then builtin), as Windows' search
# does for a library that is not one of its known ones; a program that loads the name bare
# shows the planted copy is what such a load finds.
#   bash planted_library_test.sh SESSION TARVEL_EXE PLANTED_DLL BARE_LOAD_EXE
set -euo pipefail
# shellcheck source=/dev/null
source "$1"
tarvel_exe=$2
planted=$3
bare_load=$4
work=$(mktemp -d)
trap 'kill "${tarvel:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

names=(wtsapi32 shcore dwmapi winmm)
cp "$tarvel_exe" "$work/tarvel.exe"
cp "$bare_load" "$work/bare_load.exe"
for name in "${names[@]}"; do
  cp "$planted" "$work/$name.dll"
  WINEDLLOVERRIDES+=";$name=n,b"
done
export WINEDLLOVERRIDES

"$WINE" "$work/bare_load.exe" wtsapi32.dll 2>/dev/null || fail "the bare load found no wtsapi32.dll"
[ -f "$work/wtsapi32.dll.loaded" ] || fail "a bare load did not take the planted library: this test would see nothing"
rm "$work/wtsapi32.dll.loaded"

# Tarvel has loaded what it needs once its window shows and its first frames are drawn.
"$WINE" "$work/tarvel.exe" 2>"$work/tarvel.err" &
tarvel=$!
for ((i = 0; i < 600; i++)); do
  xwininfo -name Form1 >/dev/null 2>&1 && break
  sleep 0.1
done
xwininfo -name Form1 >/dev/null 2>&1 || fail "Tarvel shows no window: $(cat "$work/tarvel.err")"
sleep 1
"$WINE" taskkill /IM tarvel.exe >/dev/null 2>&1 || true
status=0
wait "$tarvel" || status=$?
tarvel=
[ "$status" = 0 ] || fail "Tarvel ended with status $status: $(cat "$work/tarvel.err")"
loaded=$(cd "$work" && ls -- *.loaded 2>/dev/null || true)
[ -z "$loaded" ] || fail "Tarvel loaded the library planted beside it: $loaded"
echo "none of ${names[*]} planted beside tarvel.exe was loaded"
