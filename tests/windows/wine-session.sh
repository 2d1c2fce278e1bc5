#!/usr/bin/env bash
# The Wine session the Windows tests share: a fresh Wine prefix in a temporary folder, an Xvfb
# for its windows, and one persistent wineserver, so that each program starts in about a
# second rather than setting up Wine anew.
#   bash wine-session.sh start SESSION    makes them; SESSION is a file of shell settings
#   bash wine-session.sh stop SESSION     ends the wineserver and Xvfb, removes the folder
set -euo pipefail
action=$1
session=$2

find_wine() { # Debian's wine64 package keeps its programs here, off the PATH
  for candidate in "$(command -v "$1" || true)" "/usr/lib/wine/$1"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
      echo "$candidate"
      return
    fi
  done
  echo "FAIL: $1 is missing (package wine64)" >&2
  exit 1
}

case "$action" in
  start)
    wine=$(find_wine wine64)
    wineserver=$(find_wine wineserver)
    folder=$(mktemp -d "${TMPDIR:-/tmp}/tarvel-wine.XXXXXX")
    exec {fd}<> <(:)
    # Its own session and no terminal: it outlives this script, and ctest waits for nothing.
    setsid Xvfb -displayfd "$fd" -screen 0 1280x800x24 -noreset -nolisten tcp \
      </dev/null >"$folder/xvfb.log" 2>&1 &
    xvfb=$!
    if ! read -r -t 30 -u "$fd" number; then
      echo "FAIL: Xvfb did not start: $(cat "$folder/xvfb.log")"
      exit 1
    fi
    exec {fd}>&-
    cat >"$session" <<SETTINGS
export WINEPREFIX='$folder/prefix'
export DISPLAY=':$number'
export WINEDEBUG=-all
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'
export WINE='$wine'
export WINESERVER='$wineserver'
TARVEL_XVFB=$xvfb
TARVEL_WINE_FOLDER='$folder'
SETTINGS
    # shellcheck source=/dev/null
    source "$session"
    mkdir -p "$WINEPREFIX"
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    started=$SECONDS
    if ! "$WINE" wineboot -i </dev/null >"$folder/wineboot.log" 2>&1; then
      echo "FAIL: wineboot: $(cat "$folder/wineboot.log")"
      exit 1
    fi
    # The system Tarvel's users have: a fresh prefix of some Wine releases says Windows 7.
    if ! "$WINE" reg add 'HKCU\Software\Wine' /v Version /d win10 /f >"$folder/version.log" 2>&1; then
      echo "FAIL: setting the prefix's Windows version: $(cat "$folder/version.log")"
      exit 1
    fi
    echo "Wine prefix made in $((SECONDS - started)) s, Xvfb on :$number"
    ;;
  stop)
    [ -f "$session" ] || exit 0
    # shellcheck source=/dev/null
    source "$session"
    # Wine keeps its server's socket in a folder of its own in the temporary folder, named after
    # the prefix's device and inode: it goes with the prefix.
    server=""
    if [ -d "$WINEPREFIX" ]; then
      server=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
    fi
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w 2>/dev/null || true
    kill "$TARVEL_XVFB" 2>/dev/null || true
    if [ -n "$server" ]; then
      for dir in "${TMPDIR:-/tmp}"/wine-*/"$server" "${TMPDIR:-/tmp}/.wine-$(id -u)/$server"; do
        if [ -d "$dir" ]; then
          rm -rf "$dir"
          rmdir "$(dirname "$dir")" 2>/dev/null || true
        fi
      done
    fi
    rm -rf "$TARVEL_WINE_FOLDER" "$session"
    ;;
  *)
    echo "usage: bash wine-session.sh start|stop SESSION" >&2
    exit 2
    ;;
esac
