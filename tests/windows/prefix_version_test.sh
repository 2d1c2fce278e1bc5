#!/usr/bin/env bash
# Runs a command with the Wine prefix at its own Windows version (a fresh prefix of some Wine
# releases says Windows 7) instead of the Windows 10 the session sets, then sets that back: the
# window tests pass on both.
#   bash prefix_version_test.sh SESSION COMMAND [ARGUMENT...]
set -euo pipefail
# shellcheck source=/dev/null
source "$1"
shift
key='HKCU\Software\Wine'
set_to=$("$WINE" reg query "$key" /v Version 2>/dev/null | tr -d '\r' | awk '$1 == "Version" { print $3 }')
[ -n "$set_to" ] || { echo "FAIL: the session set no Windows version"; exit 1; }
trap '"$WINE" reg add "$key" /v Version /d "$set_to" /f >/dev/null 2>&1' EXIT
"$WINE" reg delete "$key" /v Version /f >/dev/null 2>&1
version() { "$WINE" cmd /c ver 2>/dev/null | tr -d '\r' | grep -o '[0-9][0-9.]*' | head -n 1; }
echo "Windows version of the prefix's own: $(version) (the session's: $set_to)"
"$@"
