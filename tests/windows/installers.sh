# shellcheck shell=bash
# What the installer's tests share (sourced): their failure, their waiting, and the installers
# they run, made by cpack into the test's own folder.

fail() { echo "FAIL: $*"; exit 1; }

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit=$1
  shift
  for ((i = 0; i < limit * 10; i++)); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Makes the packages GENERATORS (a cpack list: "NSIS", "ZIP;NSIS") of build folder BUILD in
# WORK/out, and in WORK/rebuilt a later installer: the same around a different exe (a few
# bytes appended), with cpack's further -D settings given after these three.
make_installers() {
  local build=$1 work=$2 generators=$3
  shift 3
  (cd "$build" && cpack -G "$generators" -B "$work/out" >"$work/cpack.log" 2>&1) ||
    fail "cpack: $(cat "$work/cpack.log")"
  # shellcheck disable=SC2016 # CMake's variable, for cpack to expand
  echo 'file(APPEND "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/tarvel.exe" "rebuilt")' >"$work/rebuild.cmake"
  (cd "$build" && cpack -G NSIS -B "$work/rebuilt" -D "CPACK_PRE_BUILD_SCRIPTS=$work/rebuild.cmake" \
    "$@" >"$work/cpack2.log" 2>&1) || fail "cpack, rebuilt: $(cat "$work/cpack2.log")"
}
