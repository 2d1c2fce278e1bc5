#!/usr/bin/env bash
# Formats Tarvel's C++ with the one clang-format every release checks it with (pinned in
# tools/format/package-lock.json; clang-format's output differs between its versions, so the
# system's own would disagree from one Debian release to the next):
#   bash scripts/format.sh              formats every C++ file in the repository
#   bash scripts/format.sh FILE...      formats those files
#   bash scripts/format.sh --check      changes nothing; fails naming each file not formatted
set -euo pipefail
cd "$(dirname "$0")/.."
formatter=tools/format/node_modules/clang-format/bin/linux_x64/clang-format
if [ ! -x "$formatter" ]; then
  (cd tools/format && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
fi
if [ "${1:-}" = --check ]; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
  echo "clang-format $("$formatter" --version | sed -n 's/.*version \([0-9.]*\).*/\1/p'): ${#files[@]} files"
  exec "$formatter" --dry-run --Werror "${files[@]}"
fi
if (($# == 0)); then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
  set -- "${files[@]}"
fi
exec "$formatter" -i "$@"
