#!/usr/bin/env bash
# The web package: cpack makes tarvel-VERSION-web.zip holding the whole site in one folder, with
# the licence and a readme naming the version, and the site names only its own files, by relative URLs, so it works from any host and path.
#   bash package_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G ZIP >/dev/null)
zip=$build/tarvel-$version-web.zip
unzip -q "$zip" -d "$work"
site=$work/tarvel-$version-web
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for file in index.html start.js offline.js service-worker.js tarvel.css tarvel.js tarvel.wasm \
  manifest.webmanifest tarvel-16.png tarvel-32.png tarvel-180.png tarvel-192.png tarvel-512.png \
  tarvel-maskable-512.png tarvel.svg; do
  [ -s "$site/$file" ] || fail "$file missing from the package"
done
[ "$(find "$work" -mindepth 1 -maxdepth 1 | wc -l)" -eq 1 ] || fail "more than one folder"
cmp -s "$site/LICENSE" "$(dirname "$0")/../../LICENSE" || fail "LICENSE is not the project's licence"
grep -q "^Tarvel $version for the web$" "$site/README.txt" || fail "README.txt does not name the version"

# Every URL the page, the manifest and the service worker name is one of the site's own
# files, relative.
kept=$(sed -n 's/^const files = \[\(.*\)\];$/\1/p' "$site/service-worker.js" |
  grep -oE "'[^']*'" | tr -d "'")
[ -n "$kept" ] || fail "the service worker keeps no files"
urls=$(grep -ohE '(href|src)="[^"]*"' "$site/index.html" | sed -E 's/^[a-z]+="(.*)"$/\1/'
  grep -oE '"(src|id|start_url|scope)": *"[^"]*"' "$site/manifest.webmanifest" |
    sed -E 's/.*: *"(.*)"$/\1/'
  echo "$kept")
for url in $urls; do
  case "$url" in
    . | ./) ;;
    */* | *:*) fail "not a relative URL of the site's own: $url" ;;
    *) [ -f "$site/$url" ] || fail "names a file the site lacks: $url" ;;
  esac
done
grep -q "<meta name=\"version\" content=\"$version\">" "$site/index.html" ||
  fail "the page does not carry its version"
grep -q 'Content-Security-Policy' "$site/index.html" || fail "no Content-Security-Policy"
grep -q '<script>' "$site/index.html" && fail "an inline script"
python3 - "$site/manifest.webmanifest" <<'PY' || fail "the manifest is not what a browser installs"
import json, sys
manifest = json.load(open(sys.argv[1]))
assert manifest["name"] == "Tarvel" and manifest["display"] == "standalone"
assert manifest["background_color"] == manifest["theme_color"] == "#000000"
assert manifest["id"] == manifest["start_url"]
assert {icon["sizes"] for icon in manifest["icons"]} == \
    {"16x16", "32x32", "192x192", "512x512", "any"}
assert [icon["src"] for icon in manifest["icons"] if icon.get("purpose") == "maskable"] == \
    ["tarvel-maskable-512.png"]
PY
# Each icon is as large as its name says.
for size in 16 32 180 192 512 maskable-512; do
  px=${size#maskable-}
  file "$site/tarvel-$size.png" | grep -q "$px x $px" || fail "tarvel-$size.png is not $px px"
done
echo "package: $(basename "$zip"), $(stat -c %s "$zip") bytes"
