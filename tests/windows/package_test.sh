#!/usr/bin/env bash
# The Windows packages: the portable zip holds the program, its licence note and a short readme;
# the installer, run silently under Wine, puts Tarvel in Program Files with a Start-menu
# shortcut and an Apps & features entry whose values have the types Windows expects; the
# installed program runs and closes with status 0. Upgrades: a rebuilt installer run silently
# while Tarvel runs closes it (status 0) and replaces the exe, leaving a Tarvel run from
# elsewhere alone; one that cannot replace a busy exe fails with a non-zero status and leaves
# it; a wizard cancelled over an installed Tarvel leaves it working, and one gone through while
# Tarvel runs asks before closing it; one into another folder moves Tarvel there and leaves no
# old folder. Uninstall.exe opens the uninstaller's wizard; run silently, it waits and says by
# its status whether Tarvel is gone, and takes it all away, registry keys included.
#   bash package_test.sh BUILD VERSION SESSION CANCEL_SETUP_EXE HOLD_FILE_EXE DECLINE_CLOSE_EXE
set -euo pipefail
build=$1
version=$2
# shellcheck source=/dev/null
source "$3"
cancel_setup=$4
hold_file=$5
decline_close=$6
work=$(mktemp -d)
trap 'kill "${tarvel:-}" "${portable:-}" "${holder:-}" "${setup_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck source-path=SCRIPTDIR source=installers.sh
source "$(dirname "$0")/installers.sh"

# The zip and the installer, and a rebuilt installer around a different exe.
make_installers "$build" "$work" "ZIP;NSIS"
name=tarvel-$version-windows-x64
zip=$work/out/$name.zip
setup=$work/out/$name.exe
rebuilt=$work/rebuilt/$name.exe
[ -f "$zip" ] || fail "no $zip; made: $(ls "$work/out")"
[ -f "$setup" ] || fail "no installer $setup; made: $(ls "$work/out")"
[ -f "$rebuilt" ] || fail "no rebuilt installer; made: $(ls "$work/rebuilt")"
contents=$(cmake -E tar tf "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$name/licence.txt" "$name/readme.txt" "$name/tarvel.exe")
[ "$contents" = "$expected" ] || fail "zip holds:
$contents"

# The installer's own version record (its strings UTF-16, each value after its name).
wrestool -x --raw --type=16 "$setup" >"$work/version.res" || fail "the installer has no version record"
record=$(iconv -f UTF-16LE -t UTF-8 "$work/version.res" 2>/dev/null | tr '\0' '\n' | tr -s '\n')
for pair in "ProductName Tarvel" "CompanyName Tarvel developers" "ProductVersion $version" \
  "FileVersion $version"; do
  got=$(awk -v name="${pair%% *}" 'found { print; exit } $0 ~ ("(^|[^A-Za-z])" name "$") { found = 1 }' <<<"$record")
  [ "$got" = "${pair#* }" ] || fail "the installer's ${pair%% *} is \"$got\""
done

# Drawn at the monitor's DPI: its manifest says so.
wrestool -x --raw --type=24 "$setup" | grep -Eq '<dpiAware( [^>]*)?>true</dpiAware>' ||
  fail "the installer is not DPI-aware: $(wrestool -x --raw --type=24 "$setup")"

drive=$WINEPREFIX/drive_c
installed=$drive/Program\ Files/Tarvel
exe=$installed/tarvel.exe
# The registry's machine-wide software keys as text (a DWORD reads dword:...), exported live:
# wineserver writes its own files only now and then.
software() {
  "$WINE" reg export 'HKLM\Software' 'C:\software.reg' /y >/dev/null 2>&1 || fail "reg export"
  iconv -f UTF-16 -t UTF-8 "$drive/software.reg" | tr -d '\r'
}
# The Apps & features entry: the section whose name ends in Uninstall\Tarvel, found rather
# than named (its path carries the system maker's name).
entry() { software | awk '/^\[/ { inside = ($0 ~ /\\Uninstall\\Tarvel\]$/) } inside'; }
# The all-users Start-menu shortcut, found in the prefix likewise.
shortcut() { find "$drive" -path '*/Start Menu/Programs/Tarvel/Tarvel.lnk' -print -quit; }
# Starts the installed Tarvel and waits for its window.
start_tarvel() {
  "$WINE" 'C:\Program Files\Tarvel\tarvel.exe' 2>"$work/tarvel.err" &
  tarvel=$!
  wait_for 60 xwininfo -name Form1 >/dev/null 2>&1 || fail "the installed Tarvel shows no window"
}
# Waits for the running Tarvel to end; fails unless with status 0.
tarvel_ended() {
  local status=0
  wait "$tarvel" || status=$?
  tarvel=
  [ "$status" = 0 ] || fail "the installed Tarvel ended with status $status $1: $(cat "$work/tarvel.err")"
}
two_forms() { [ "$(xwininfo -root -tree 2>/dev/null | grep -c '"Form1"')" -ge 2 ]; }
is_rebuilt() { [ "$(tail -c 7 "$exe")" = rebuilt ]; }

# Installed silently, as an administrator would, for all users.
touch "$work/before-setup"
"$WINE" "$setup" /S >"$work/setup.log" 2>&1 || fail "the installer failed: $(cat "$work/setup.log")"
for file in tarvel.exe licence.txt readme.txt Uninstall.exe uninstaller.exe; do
  [ -f "$installed/$file" ] || fail "not installed: Program Files/Tarvel/$file"
done
[ -n "$(shortcut)" ] || fail "no Start-menu shortcut; the prefix has: $(find "$drive" -name '*.lnk')"
# Its Uninstall shortcut starts Uninstall.exe (the link holds the path as text).
strings "$(dirname "$(shortcut)")/Uninstall.lnk" | grep -Fxq 'C:\Program Files\Tarvel\Uninstall.exe' ||
  fail "the Uninstall shortcut starts: $(strings "$(dirname "$(shortcut)")/Uninstall.lnk")"
values=$(entry)
[ -n "$values" ] || fail "no Apps & features entry"
for value in "\"DisplayName\"=\"Tarvel\"" "\"DisplayVersion\"=\"$version\"" \
  "\"Publisher\"=\"Tarvel developers\"" '"InstallLocation"="C:\\Program Files\\Tarvel"' \
  '"NoModify"=dword:00000001' '"NoRepair"=dword:00000001'; do
  grep -Fxq "$value" <<<"$values" || fail "the entry lacks $value: $values"
done
size=$(sed -n 's/^"EstimatedSize"=dword:\([0-9a-f]*\)$/\1/p' <<<"$values")
[ -n "$size" ] || fail "no EstimatedSize DWORD: $values"
kb=$(du -sk --apparent-size "$installed" | cut -f1)
((16#$size > 0 && 16#$size <= kb + 8 && 16#$size >= kb / 2)) || fail "EstimatedSize $((16#$size)) KB, installed $kb KB"

# Upgraded silently while the installed Tarvel runs: the installer asks it to close, and it
# ends with status 0 (the close command), so the exe is replaced. A Tarvel run from elsewhere
# (as from the portable zip) is none of its business and goes on running.
start_tarvel
"$WINE" "$build/form1/tarvel.exe" 2>/dev/null &
portable=$!
wait_for 60 two_forms || fail "the portable Tarvel shows no window"
"$WINE" "$rebuilt" /S >"$work/upgrade.log" 2>&1 || fail "the upgrade failed with status $?"
tarvel_ended "when the upgrade closed it"
is_rebuilt || fail "the upgrade reported success but the old exe is in place"
kill -0 "$portable" 2>/dev/null || fail "the upgrade closed a Tarvel it had not installed"
"$WINE" taskkill /IM tarvel.exe >/dev/null 2>&1 || true
status=0
wait "$portable" || status=$?
portable=
[ "$status" = 0 ] || fail "the portable Tarvel ended with status $status"

# An exe that cannot be replaced (held open by a program that does not let go) stops the
# upgrade with a non-zero status, and the installed exe is left as it was.
"$WINE" "$hold_file" 'C:\Program Files\Tarvel\tarvel.exe' 120 >"$work/hold.out" 2>&1 &
holder=$!
wait_for 60 grep -q held "$work/hold.out" || fail "the file was not held: $(cat "$work/hold.out")"
status=0
"$WINE" "$setup" /S >"$work/refused.log" 2>&1 || status=$?
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=
[ "$status" != 0 ] || fail "the installer reported success though it could not replace the exe"
is_rebuilt || fail "a refused upgrade changed the installed exe"

# The wizard started over the installed Tarvel and cancelled: nothing changes, it still runs.
"$WINE" "$setup" >"$work/cancelled.log" 2>&1 &
setup_pid=$!
"$WINE" "$cancel_setup" "Tarvel $version Setup" >"$work/cancel.log" 2>&1 ||
  fail "could not cancel the wizard: $(cat "$work/cancel.log")"
status=0
wait "$setup_pid" || status=$?
setup_pid=
[ "$status" != 0 ] || fail "a cancelled installer ended with status 0"
is_rebuilt || fail "the cancelled installer changed the installed exe"
if [ ! -f "$installed/Uninstall.exe" ] || [ -z "$(entry)" ]; then
  fail "the cancelled installer removed Tarvel"
fi
start_tarvel
# Installed by a person while Tarvel runs: the wizard asks before closing it, and declined,
# stops with Tarvel running and nothing changed.
"$WINE" "$setup" >"$work/declined.log" 2>&1 &
setup_pid=$!
"$WINE" "$decline_close" "Tarvel $version Setup" >"$work/decline.log" 2>&1 ||
  fail "could not decline in the wizard: $(cat "$work/decline.log")"
status=0
wait "$setup_pid" || status=$?
setup_pid=
[ "$status" != 0 ] || fail "a declined installer ended with status 0"
kill -0 "$tarvel" 2>/dev/null || fail "the wizard closed Tarvel though asked not to"
is_rebuilt || fail "the declined installer changed the installed exe"
"$WINE" taskkill /IM tarvel.exe >/dev/null 2>&1 || fail "taskkill could not ask Tarvel to close"
tarvel_ended "on the close command"

# Upgraded into another folder: Tarvel and its entry move there, and the old folder goes once
# the new one is in place.
moved=$drive/Tarvel2
"$WINE" "$setup" /S '/D=C:\Tarvel2' >"$work/moved.log" 2>&1 || fail "the upgrade into C:\Tarvel2 failed"
[ -f "$moved/tarvel.exe" ] && [ -f "$moved/Uninstall.exe" ] || fail "not in C:\Tarvel2: $(ls "$moved")"
[ ! -e "$installed" ] || fail "the old folder is left behind: $(find "$installed")"
grep -Fxq '"InstallLocation"="C:\\Tarvel2"' <<<"$(entry)" || fail "the entry names another folder: $(entry)"

# Uninstall.exe as Apps & features starts it opens the uninstaller's wizard; cancelled, Tarvel
# stays.
"$WINE" 'C:\Tarvel2\Uninstall.exe' >"$work/wizard.log" 2>&1 &
setup_pid=$!
"$WINE" "$cancel_setup" "Tarvel $version Uninstall" >"$work/cancel.log" 2>&1 ||
  fail "no uninstall wizard to cancel: $(cat "$work/cancel.log")"
wait "$setup_pid" || true
setup_pid=
[ -f "$moved/tarvel.exe" ] && [ -n "$(entry)" ] || fail "a cancelled uninstall removed Tarvel"

# Uninstalled silently, as the entry's quiet uninstall string and deployment tools do: it waits,
# and its exit status says whether Tarvel is gone. With tarvel.exe held, nothing is removed and
# the status is not 0; then it is removed, with status 0, by the time it ends, and nothing of
# Tarvel's stays in the registry.
quiet=$(sed -n 's/^"QuietUninstallString"="\(.*\)"$/\1/p' <<<"$(entry)" | sed 's/\\\\/\\/g; s/\\"/"/g')
[ "$quiet" = '"C:\Tarvel2\Uninstall.exe" /S' ] || fail "the quiet uninstall string is: $quiet"
quiet_uninstall() { "$WINE" 'C:\Tarvel2\Uninstall.exe' /S >"$work/uninstall.log" 2>&1; }
"$WINE" "$hold_file" 'C:\Tarvel2\tarvel.exe' 120 >"$work/hold.out" 2>&1 &
holder=$!
wait_for 60 grep -q held "$work/hold.out" || fail "the file was not held: $(cat "$work/hold.out")"
status=0
quiet_uninstall || status=$?
kill "$holder"
wait "$holder" 2>/dev/null || true
holder=
[ "$status" != 0 ] || fail "Uninstall.exe /S reported success though tarvel.exe was held"
for file in tarvel.exe licence.txt readme.txt Uninstall.exe uninstaller.exe; do
  [ -f "$moved/$file" ] || fail "a refused uninstall removed $file"
done
[ -n "$(entry)" ] || fail "a refused uninstall removed the Apps & features entry"
quiet_uninstall || fail "Uninstall.exe /S failed with status $?: $(cat "$work/uninstall.log")"
# Looked at once, as soon as it has ended. Run in place, Uninstall.exe, the uninstaller and
# their folder go when the system next starts.
left=$(find "$moved" -mindepth 1 ! -name Uninstall.exe ! -name uninstaller.exe)
[ -z "$left" ] || fail "the uninstall left: $left"
"$WINE" wineboot -r >/dev/null 2>&1 || fail "wineboot -r"
wait_for 60 test ! -e "$moved" || fail "left behind after a restart: $(find "$moved")"
[ -z "$(shortcut)" ] || fail "the Start-menu shortcut is left behind"
left=$(software | grep -E '^\[.*\\Tarvel( developers)?(\\|\])' || true)
[ -z "$left" ] || fail "left in the registry: $left"
# The Start-menu shortcuts stayed inside the Wine prefix: no menu entry or icon of this
# machine's desktop was written (Wine writes them a little after the shortcut, hence at the end).
desktop=$(find "$HOME/.local/share/applications" "$HOME/.local/share/icons" -type f \
  -newer "$work/before-setup" 2>/dev/null || true)
[ -z "$desktop" ] || fail "the install wrote to this machine's desktop menus: $desktop"
echo "zip and installer ($(stat -c %s "$setup") bytes) install, upgrade, refuse, cancel, move and uninstall; Uninstall.exe /S: $status held, 0 free"
