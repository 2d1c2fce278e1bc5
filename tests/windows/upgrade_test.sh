#!/usr/bin/env bash
# Upgrades happen whole or not at all. A rebuilt installer, run silently over an installed Tarvel
# while something stands in its way (tarvel.exe held open by a program that shares deletion, a
# file of the installed version held by one that shares nothing, a read-only one), either
# exits 0 with the new Tarvel in place, listed and running, or exits non-zero with the old one
# in place, listed and running; either way nothing of the attempt is left in the folder. Run
# through its wizard, a refused upgrade says so in a message box.
#   bash upgrade_test.sh BUILD VERSION SESSION HOLD_FILE_EXE DECLINE_CLOSE_EXE
set -euo pipefail
build=$1
version=$2
# shellcheck source=/dev/null
source "$3"
hold_file=$4
decline_close=$5
work=$(mktemp -d)
trap 'kill "${tarvel:-}" "${holder:-}" "${setup_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=installers.sh
source "$(dirname "$0")/installers.sh"

# The installer, and a later one: the same around a different exe (a few bytes appended), with
# the next version's number in its entry.
make_installers "$build" "$work" NSIS -D CPACK_PACKAGE_VERSION=next
setup=$work/out/tarvel-$version-windows-x64.exe
rebuilt=$work/rebuilt/tarvel-$version-windows-x64.exe

drive=$WINEPREFIX/drive_c
installed=$drive/Program\ Files/Tarvel
exe=$installed/tarvel.exe
entry() {
  "$WINE" reg export 'HKLM\Software' 'C:\software.reg' /y >/dev/null 2>&1 || fail "reg export"
  iconv -f UTF-16 -t UTF-8 "$drive/software.reg" | tr -d '\r' |
    awk '/^\[/ { inside = ($0 ~ /\\Uninstall\\Tarvel\]$/) } inside'
}
is_rebuilt() { tail -c 7 "$exe" 2>/dev/null | grep -aqx rebuilt; }
# The installed Tarvel opens its window and closes with status 0 on the close command.
runs() {
  "$WINE" 'C:\Program Files\Tarvel\tarvel.exe' 2>"$work/tarvel.err" &
  tarvel=$!
  wait_for 60 xwininfo -name Form1 >/dev/null 2>&1 || fail "$1: the installed Tarvel shows no window"
  "$WINE" taskkill /IM tarvel.exe >/dev/null 2>&1 || fail "$1: taskkill"
  local status=0
  wait "$tarvel" || status=$?
  tarvel=
  [ "$status" = 0 ] || fail "$1: the installed Tarvel ended with status $status"
}
# Listed in Apps & features as version $2, with an uninstaller in the folder it names.
listed() {
  local values
  values=$(entry)
  if ! grep -Fxq '"UninstallString"="\"C:\\Program Files\\Tarvel\\Uninstall.exe\""' <<<"$values" ||
    ! grep -Fxq "\"DisplayVersion\"=\"$2\"" <<<"$values"; then
    fail "$1: not listed as version $2: $values"
  fi
  [ -f "$installed/Uninstall.exe" ] || fail "$1: no uninstaller"
}
# The folder holds the installed files and nothing else, once the system has restarted (files
# that were still held go then).
only_tarvel() {
  "$WINE" wineboot -r >/dev/null 2>&1 || fail "wineboot -r"
  local files
  files=$(cd "$installed" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
  [ "$files" = "./Uninstall.exe ./licence.txt ./readme.txt ./tarvel.exe ./uninstaller.exe " ] ||
    fail "$1: the folder holds: $files"
}
install_old() {
  "$WINE" "$setup" /S >"$work/setup.log" 2>&1 || fail "installing: $(cat "$work/setup.log")"
  ! is_rebuilt || fail "the first installer put the rebuilt exe in place"
  old_sum=$(sha256sum <"$exe")
}
# Runs the rebuilt installer with obstacle $1 set up by the caller (through its wizard with
# "wizard" as $2, answering the box that says it could not upgrade), then checks what it says.
upgrade_with() {
  local status=0
  if [ "${2:-}" = wizard ]; then
    "$WINE" "$rebuilt" >"$work/upgrade.log" 2>&1 &
    setup_pid=$!
    "$WINE" "$decline_close" "Tarvel $version Setup" "could not be upgraded" >"$work/wizard.log" 2>&1 ||
      fail "$1: the wizard did not say it could not upgrade: $(cat "$work/wizard.log")"
    wait "$setup_pid" || status=$?
    setup_pid=
  else
    "$WINE" "$rebuilt" /S >"$work/upgrade.log" 2>&1 || status=$?
  fi
  if [ -n "${holder:-}" ]; then
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    holder=
  fi
  chmod -R u+w "$installed"
  if [ "$status" = 0 ]; then
    is_rebuilt || fail "$1: status 0, but the new tarvel.exe is not in place"
    listed "$1" next
    outcomes+=("$1: upgraded")
  else
    if [ ! -f "$exe" ] || [ "$(sha256sum <"$exe")" != "$old_sum" ]; then
      fail "$1: status $status, but the old tarvel.exe is not in place"
    fi
    listed "$1" "$version"
    outcomes+=("$1: refused with status $status")
  fi
  runs "$1"
  only_tarvel "$1"
}
hold() {
  "$WINE" "$hold_file" "C:\\Program Files\\Tarvel\\$1" 120 "${@:2}" >"$work/hold.out" 2>&1 &
  holder=$!
  wait_for 60 grep -q held "$work/hold.out" || fail "$1 was not held: $(cat "$work/hold.out")"
}
outcomes=()

install_old
hold tarvel.exe share
upgrade_with "tarvel.exe held, deletion shared"

install_old
hold readme.txt
upgrade_with "readme.txt held, nothing shared"

install_old
hold readme.txt
upgrade_with "readme.txt held, nothing shared, through the wizard" wizard

install_old
chmod a-w "$installed/licence.txt"
upgrade_with "licence.txt read-only"

# Gone again, for the tests after this one.
"$WINE" 'C:\Program Files\Tarvel\Uninstall.exe' /S '_?=C:\Program Files\Tarvel' >"$work/uninstall.log" 2>&1 ||
  fail "uninstalling: $(cat "$work/uninstall.log")"
"$WINE" wineboot -r >/dev/null 2>&1 || fail "wineboot -r"
rm -rf "$installed"
printf '%s\n' "${outcomes[@]}"
