#!/usr/bin/env bash
# Who the installer installs for, under Wine (where every process has an administrator's rights,
# so the default would be everyone): /CURRENTUSER puts Tarvel in the user's own programs folder
# with a per-user entry and shortcut and nothing in the machine's keys or Program Files, and it
# runs; a later run without a switch upgrades that copy where it is; /ALLUSERS beside it makes a
# second, machine-wide copy; the per-user copy's quiet uninstall string removes it alone, leaving
# nothing of it, and the machine-wide copy, upgraded without a switch, stays one entry in Program
# Files until its own uninstall removes everything.
#   bash install_scope_test.sh BUILD VERSION SESSION
set -euo pipefail
build=$1
version=$2
# shellcheck source=/dev/null
source "$3"
work=$(mktemp -d)
trap 'kill "${tarvel:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=installers.sh
source "$(dirname "$0")/installers.sh"

make_installers "$build" "$work" NSIS
setup=$work/out/tarvel-$version-windows-x64.exe
rebuilt=$work/rebuilt/tarvel-$version-windows-x64.exe

# The user's and the machine's folders, as Windows and as this machine name them.
windows_folder() { "$WINE" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
unix_path() { "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
mine_win=$(windows_folder LOCALAPPDATA)\\Programs\\Tarvel
mine=$(unix_path "$mine_win")
everyone=$(unix_path 'C:\Program Files\Tarvel')
appdata=$(unix_path "$(windows_folder APPDATA)")
programdata=$(unix_path "$(windows_folder ProgramData)")
[ -n "$mine" ] && [ -n "$everyone" ] && [ -n "$appdata" ] && [ -n "$programdata" ] ||
  fail "no folders from Wine: '$mine_win'"
# Tarvel's Start-menu folder under a user's or the machine's data, found rather than named (its
# path carries the system maker's name), or nothing.
menu() { find "$1" -path '*/Start Menu/Programs/Tarvel' -print -quit 2>/dev/null; }

# A registry root's software keys as text, exported live; Tarvel's keys in it; its entry.
software() {
  "$WINE" reg export "$1\\Software" 'C:\scope.reg' /y >/dev/null 2>&1 || fail "reg export $1"
  iconv -f UTF-16 -t UTF-8 "$WINEPREFIX/drive_c/scope.reg" | tr -d '\r'
}
tarvel_keys() { software "$1" | grep -E '^\[.*\\Tarvel( developers)?(\\|\])' || true; }
entry() { software "$1" | awk '/^\[/ { inside = ($0 ~ /\\Uninstall\\Tarvel\]$/) } inside'; }
is_rebuilt() { [ "$(tail -c 7 "$1/tarvel.exe")" = rebuilt ]; }
install() { "$WINE" "$@" >"$work/setup.log" 2>&1 || fail "$* ended with status $?"; }
# Runs an entry's quiet uninstall string as deployment tools do, the whole line as the command
# (from a batch file, which waits for it and passes on its status). Uninstall.exe, the
# uninstaller it runs in place and their folder go when the system next starts.
quiet_uninstall() {
  local quiet
  quiet=$(sed -n 's/^"QuietUninstallString"="\(.*\)"$/\1/p' <<<"$(entry "$1")" | sed 's/\\\\/\\/g; s/\\"/"/g')
  [ -n "$quiet" ] || fail "no quiet uninstall string in $1: $(entry "$1")"
  printf '@%s\r\n@exit %%errorlevel%%\r\n' "$quiet" >"$WINEPREFIX/drive_c/uninstall.bat"
  "$WINE" cmd /c 'C:\uninstall.bat' >"$work/uninstall.log" 2>&1 || fail "$quiet ended with status $?"
  rm "$WINEPREFIX/drive_c/uninstall.bat"
  left=$(find "$2" -mindepth 1 ! -name Uninstall.exe ! -name uninstaller.exe)
  [ -z "$left" ] || fail "$quiet left: $left"
  "$WINE" wineboot -r >/dev/null 2>&1 || fail "wineboot -r"
}

# Just for me.
install "$setup" /S /CURRENTUSER
[ -f "$mine/tarvel.exe" ] && [ -f "$mine/Uninstall.exe" ] || fail "not in $mine_win: $(ls "$mine" 2>&1)"
[ -f "$(menu "$appdata")/Tarvel.lnk" ] || fail "no per-user shortcut; the prefix has: $(find "$WINEPREFIX" -name '*.lnk')"
[ -z "$(menu "$programdata")" ] || fail "an all-users shortcut from a per-user install"
[ ! -e "$everyone" ] || fail "a per-user install wrote to Program Files: $(find "$everyone")"
[ -z "$(tarvel_keys HKLM)" ] || fail "a per-user install wrote machine keys: $(tarvel_keys HKLM)"
mine_reg=${mine_win//\\/\\\\}
grep -Fxq "\"InstallLocation\"=\"$mine_reg\"" <<<"$(entry HKCU)" || fail "the per-user entry: $(entry HKCU)"
grep -Fxq "\"QuietUninstallString\"=\"\\\"$mine_reg\\\\Uninstall.exe\\\" /S\"" <<<"$(entry HKCU)" ||
  fail "the per-user quiet uninstall string: $(entry HKCU)"
grep -q '^"EstimatedSize"=dword:' <<<"$(entry HKCU)" || fail "no EstimatedSize in the per-user entry"

# It runs, and closes with status 0.
"$WINE" "$mine_win\\tarvel.exe" 2>"$work/tarvel.err" &
tarvel=$!
wait_for 60 xwininfo -name Form1 >/dev/null 2>&1 || fail "the per-user Tarvel shows no window"
"$WINE" taskkill /IM tarvel.exe >/dev/null 2>&1 || fail "taskkill could not ask Tarvel to close"
status=0
wait "$tarvel" || status=$?
tarvel=
[ "$status" = 0 ] || fail "the per-user Tarvel ended with status $status: $(cat "$work/tarvel.err")"

# Found and upgraded where it is by a run without a switch, though an administrator runs it.
install "$rebuilt" /S
is_rebuilt "$mine" || fail "the per-user copy was not upgraded"
[ ! -e "$everyone" ] && [ -z "$(tarvel_keys HKLM)" ] || fail "an upgrade of a per-user copy went machine-wide"

# For everyone as well; then the per-user copy's own uninstall removes it alone.
install "$setup" /S /ALLUSERS
[ -f "$everyone/tarvel.exe" ] && [ -f "$(menu "$programdata")/Tarvel.lnk" ] && [ -n "$(entry HKLM)" ] ||
  fail "no machine-wide copy: $(ls "$everyone" 2>&1) $(entry HKLM)"
quiet_uninstall HKCU "$mine"
wait_for 60 test ! -e "$mine" || fail "left of the per-user copy: $(find "$mine")"
[ -z "$(menu "$appdata")" ] || fail "the per-user Start-menu folder is left behind"
[ -z "$(tarvel_keys HKCU)" ] || fail "left in the user's keys: $(tarvel_keys HKCU)"
[ -f "$everyone/tarvel.exe" ] && [ -f "$(menu "$programdata")/Tarvel.lnk" ] && [ -n "$(entry HKLM)" ] ||
  fail "removing the per-user copy touched the machine-wide one"

# The machine-wide copy, upgraded without a switch: in place, one entry.
install "$rebuilt" /S
is_rebuilt "$everyone" || fail "the machine-wide copy was not upgraded"
[ ! -e "$mine" ] && [ -z "$(tarvel_keys HKCU)" ] || fail "an upgrade of a machine-wide copy went per-user"
[ "$(software HKLM | grep -c '\\Uninstall\\Tarvel\]$')" = 1 ] || fail "not one entry: $(tarvel_keys HKLM)"
quiet_uninstall HKLM "$everyone"
wait_for 60 test ! -e "$everyone" || fail "left of the machine-wide copy: $(find "$everyone")"
[ -z "$(menu "$programdata")" ] || fail "the all-users Start-menu folder is left behind"
[ -z "$(tarvel_keys HKLM)$(tarvel_keys HKCU)" ] || fail "left in the registry: $(tarvel_keys HKLM)$(tarvel_keys HKCU)"
echo "per-user and all-users installs found, upgraded and removed in their own scopes"
