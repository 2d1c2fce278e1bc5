#!/usr/bin/env bash
# A user's build only warns: neither the run preset nor a plain configure makes a warning an
# error (a newer compiler than Tarvel was tested with must not stop anyone), while the test
# command's checking builds do.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

flags_of() { # the compile commands a configure of $@ gives
  cmake -S "$source_dir" -B "$scratch/$1" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
    -DTARVEL_TESTS=OFF -DTARVEL_BENCHMARKS=OFF "${@:2}" >/dev/null
  cat "$scratch/$1/compile_commands.json"
}

plain=$(flags_of plain)
grep -q -- '-Wall' <<<"$plain" || fail "a plain build compiles without warnings on"
if grep -q -- '-Werror' <<<"$plain"; then fail "a plain build makes warnings errors"; fi
checking=$(flags_of checking -DTARVEL_WERROR=ON)
grep -q -- '-Werror' <<<"$checking" || fail "the checking build lets warnings pass"
grep -q 'TARVEL_WERROR=ON' "$source_dir/scripts/test.sh" || fail "scripts/test.sh does not check"
if grep -q 'TARVEL_WERROR' "$source_dir/CMakePresets.json"; then
  fail "a preset users build with sets TARVEL_WERROR"
fi
echo "warnings are errors only where the tests ask"
