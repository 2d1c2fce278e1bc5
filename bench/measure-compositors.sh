#!/usr/bin/env bash
# How Tarvel's frames come out on real Wayland compositors. For each compositor it starts the
# compositor afresh several times (faults show in some starts, not all), runs the probe
# (bench/probe.cpp) on it for a while with WAYLAND_DISPLAY set to that compositor's socket and
# DISPLAY empty, stops the compositor, and prints one line per start: frames a second, wake-ups a
# frame, the 1st-99th percentile of the intervals between presents, the longest interval (a
# freeze), the most ticks one present carried (more than one is a leap), and the load average
# when the run ended. It reports figures; it passes or fails nothing, since these are shared
# machines and timings are noisy.
#
#   bash bench/measure-compositors.sh [STARTS] [SECONDS] [BUILD]
#       (default 4 starts each, 10 s each, build/release)
#   COMPOSITORS="sway mutter" bash bench/measure-compositors.sh ...   (only those; the names are
#       sway kwin1 kwin1.5 mutter cage weston)
#
# Compositors, each with its own runtime folder, home and (where wanted) D-Bus and Xvfb: sway
# headless and cage headless (both refuse root, so they run as user 65534), kwin_wayland nested
# in an Xvfb at scale 1 and 1.5 (a copy of its binary: the file capability on
# /usr/bin/kwin_wayland is refused in containers), mutter --nested in an Xvfb, weston nested in an
# Xvfb with pixman. The window stays visible throughout. A compositor that is not installed or
# does not start within the time allowed is reported as such. Every process and folder the script
# makes is removed at the end, however it ends.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
starts=${1:-4}
seconds=${2:-10}
build=${3:-build/release}
probe=$PWD/$build/bench/tarvel_probe
[ -x "$probe" ] || { echo "no probe at $probe: build the tarvel_probe target" >&2; exit 1; }

start_timeout=15 # seconds a compositor (or Xvfb, or D-Bus) has to come up
stop_timeout=5   # seconds it has to go after SIGTERM, before SIGKILL

work=$(mktemp -d /tmp/tarvel-compositors.XXXXXX)
chmod 755 "$work" # sway and cage run as another user and read their folders here
groups=()         # process groups started for the current run (each helper gets its own)
comp_pid=         # the compositor's own process in the current run

# Ends the process groups in $groups: SIGTERM, then SIGKILL after $stop_timeout seconds. The
# compositor's exit status goes to $comp_status (143 is a plain exit on SIGTERM).
stop_all() {
  local g
  for g in "${groups[@]}"; do kill -TERM -- "-$g" 2>/dev/null || kill -TERM "$g" 2>/dev/null; done
  local deadline=$((SECONDS + stop_timeout))
  for g in "${groups[@]}"; do
    while kill -0 -- "-$g" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
    kill -KILL -- "-$g" 2>/dev/null || true
    wait "$g" 2>/dev/null
    local status=$?
    [ "$g" = "$comp_pid" ] && comp_status=$status
  done
  groups=()
}
cleanup() {
  stop_all
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Starts "$@" in a process group of its own (so its children go with it), output to log $1.
spawn() {
  local log=$1
  shift
  setsid "$@" >"$log" 2>&1 </dev/null &
  groups+=($!)
  last_pid=$! last_log=$log
}

# Waits (at most $start_timeout s) for socket $1 while process $2 lives; when it does not come,
# says why in $fail, with the last line of log $3.
wait_socket() {
  local deadline=$((SECONDS + start_timeout))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -S "$1" ] && return 0
    if ! kill -0 "$2" 2>/dev/null; then
      wait "$2"
      fail="exited with status $?: $(why "$3")"
      return 1
    fi
    sleep 0.1
  done
  fail="no socket ${1##*/} after $start_timeout s: $(why "$3")"
  return 1
}

# The last non-empty line of log $1 (the reason a start failed), for the table.
why() { grep -v '^[[:space:]]*$' "$1" 2>/dev/null | tail -n 1 | cut -c1-160; }

# A fresh folder for one run: $run, with rt/ (XDG_RUNTIME_DIR, mode 700) and home/.
new_run() {
  run=$work/$1-$2
  mkdir -p "$run/rt" "$run/home"
  chmod 700 "$run/rt"
  home_env=(HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" XDG_CACHE_HOME="$run/home/.cache"
            XDG_DATA_HOME="$run/home/.local/share" XDG_RUNTIME_DIR="$run/rt")
}

# Starts an Xvfb; its display name goes to $display.
start_xvfb() {
  local fd number=
  exec {fd}<> <(:)
  setsid Xvfb -displayfd "$fd" -screen 0 1280x800x24 -noreset -nolisten tcp \
    >"$run/xvfb.log" 2>&1 </dev/null &
  groups+=($!)
  read -r -t "$start_timeout" -u "$fd" number
  exec {fd}>&-
  [ -n "$number" ] || { fail="Xvfb: $(why "$run/xvfb.log")"; return 1; }
  display=":$number"
}

# Starts a D-Bus session bus; its address goes to $bus.
start_dbus() {
  spawn "$run/dbus.log" dbus-daemon --session --nofork --address="unix:path=$run/bus"
  wait_socket "$run/bus" "$last_pid" "$last_log" || { fail="dbus-daemon $fail"; return 1; }
  bus=unix:path=$run/bus
}

# Each start_NAME starts that compositor for run $run and sets $sock_dir and $sock (the socket's
# folder and name), or sets $fail and returns 1.
start_sway() {
  command -v sway >/dev/null || { fail="sway is not installed"; return 1; }
  chown 65534:65534 "$run/rt" "$run/home"
  printf 'output HEADLESS-1 resolution 1280x720 scale 1\n' >"$run/sway.conf"
  chmod 644 "$run/sway.conf"
  spawn "$run/sway.log" env -i PATH=/usr/bin:/bin HOME="$run/home" XDG_RUNTIME_DIR="$run/rt" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    setpriv --reuid=65534 --regid=65534 --clear-groups sway -c "$run/sway.conf"
  sock_dir=$run/rt sock=wayland-1 comp_pid=$last_pid comp_log=$last_log
  wait_socket "$sock_dir/$sock" "$last_pid" "$last_log" || { fail="sway $fail"; return 1; }
}

start_cage() {
  command -v cage >/dev/null || { fail="cage is not installed"; return 1; }
  chown 65534:65534 "$run/rt" "$run/home"
  # cage wants a client of its own and stops when it ends: a sleep longer than the run.
  spawn "$run/cage.log" env -i PATH=/usr/bin:/bin HOME="$run/home" XDG_RUNTIME_DIR="$run/rt" \
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    setpriv --reuid=65534 --regid=65534 --clear-groups cage -- sleep $((seconds + 120))
  sock_dir=$run/rt sock=wayland-0 comp_pid=$last_pid comp_log=$last_log
  wait_socket "$sock_dir/$sock" "$last_pid" "$last_log" || { fail="cage $fail"; return 1; }
}

# kwin_wayland at scale $1.
start_kwin() {
  command -v kwin_wayland >/dev/null || { fail="kwin_wayland is not installed"; return 1; }
  [ -x "$work/kwin_wayland" ] || cp "$(command -v kwin_wayland)" "$work/kwin_wayland"
  start_xvfb && start_dbus || return 1
  spawn "$run/kwin.log" env "${home_env[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" DISPLAY="$display" \
    WAYLAND_DISPLAY= KWIN_COMPOSE=Q LIBGL_ALWAYS_SOFTWARE=1 \
    "$work/kwin_wayland" --x11-display "$display" --width 960 --height 540 --scale "$1" \
    --socket kwin-1 --no-lockscreen --no-global-shortcuts --no-kactivities
  sock_dir=$run/rt sock=kwin-1 comp_pid=$last_pid comp_log=$last_log
  wait_socket "$sock_dir/$sock" "$last_pid" "$last_log" || { fail="kwin $fail"; return 1; }
}
start_kwin1() { start_kwin 1; }
start_kwin1.5() { start_kwin 1.5; }

start_mutter() {
  command -v mutter >/dev/null || { fail="mutter is not installed"; return 1; }
  start_xvfb && start_dbus || return 1
  spawn "$run/mutter.log" env "${home_env[@]}" DBUS_SESSION_BUS_ADDRESS="$bus" \
    DISPLAY="$display" WAYLAND_DISPLAY= LIBGL_ALWAYS_SOFTWARE=1 \
    mutter --wayland --nested --no-x11 --wayland-display=mutter-1
  sock_dir=$run/rt sock=mutter-1 comp_pid=$last_pid comp_log=$last_log
  wait_socket "$sock_dir/$sock" "$last_pid" "$last_log" || { fail="mutter $fail"; return 1; }
}

start_weston() {
  command -v weston >/dev/null || { fail="weston is not installed"; return 1; }
  start_xvfb || return 1
  spawn "$run/weston.log" env "${home_env[@]}" DISPLAY="$display" WAYLAND_DISPLAY= \
    weston --backend=x11-backend.so --use-pixman --socket=weston-1 --idle-time=0 --no-config \
    --width=960 --height=540
  sock_dir=$run/rt sock=weston-1 comp_pid=$last_pid comp_log=$last_log
  wait_socket "$sock_dir/$sock" "$last_pid" "$last_log" || { fail="weston $fail"; return 1; }
}

# One figure from the probe's output $1: the text after the label $2.
figure() { awk -v k="$2" 'index($0, k) == 1 { s = substr($0, 28); sub(/^ +/, "", s); print s }' "$1"; }

row() { printf '%-10s %5s %8s %10s %15s %10s %10s  %s\n' "$@"; }
row "compositor" "start" "frames/s" "wake/frame" "present 1-99%" "longest" "most ticks" \
  "load avg 1/5/15 min at the end; notes"

for name in ${COMPOSITORS:-sway kwin1 kwin1.5 mutter cage weston}; do
  for n in $(seq "$starts"); do
    new_run "$name" "$n"
    fail='' comp_pid='' comp_status=''
    if "start_$name"; then
      sleep 1 # past the compositor's own start-up
      out=$run/probe.out
      # In the background and waited for, so that a signal to this script is acted on at once.
      setsid env DISPLAY= WAYLAND_DISPLAY="$sock" XDG_RUNTIME_DIR="$sock_dir" \
        timeout -k 2 $((seconds + 30)) "$probe" "$seconds" >"$out" 2>"$run/probe.err" </dev/null &
      groups+=($!)
      wait $!
      status=$?
      load=$(cut -d' ' -f1-3 /proc/loadavg)
      stop_all
      note='' # how the compositor ended, when a signal other than our SIGTERM ended it
      if [ "${comp_status:-0}" = 137 ]; then
        note="; $name did not end within $stop_timeout s of SIGTERM: killed"
      elif [ "${comp_status:-0}" -gt 128 ] && [ "$comp_status" != 143 ]; then
        note="; on SIGTERM $name ended by signal $((comp_status - 128)): $(why "$comp_log")"
      fi
      if [ "$status" = 0 ] && [ -s "$out" ]; then
        row "$name" "$n" "$(figure "$out" "frames per second")" \
          "$(figure "$out" "wake-ups per frame")" "$(figure "$out" "present interval")" \
          "$(figure "$out" "longest present")" "$(figure "$out" "most ticks")" "$load$note"
      else
        printf '%-10s %5s  probe failed (status %s): %s  [load %s%s]\n' "$name" "$n" "$status" \
          "$(why "$run/probe.err")" "$load" "$note"
      fi
    else
      load=$(cut -d' ' -f1-3 /proc/loadavg)
      stop_all
      printf '%-10s %5s  did not start: %s  [load %s]\n' "$name" "$n" "$fail" "$load"
    fi
    rm -rf "$run"
  done
done
