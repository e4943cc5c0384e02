#!/usr/bin/env bash
# Source this file: it starts the test X server and exports DISPLAY; the server stops when
# the sourcing shell exits. Xorg with the dummy driver (several modes) as root; Xvfb
# (one mode) where Xorg cannot start.
orb_xserver_start() {
  local here display logdir
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  local number=${ORBELUNE_TEST_DISPLAY:-}
  # A number no other server holds: parallel runs each start their own.
  while [ -z "$number" ] || [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    [ -n "${ORBELUNE_TEST_DISPLAY:-}" ] && break
    number=$((90 + RANDOM % 400))
  done
  display=":$number"
  logdir="$(mktemp -d)"
  if [ "$(id -u)" -eq 0 ] && command -v Xorg >/dev/null; then
    # Test servers of parallel runs share the VT instead of switching it away from one
    # another (a server switched away from its VT holds its clients' drawing back).
    Xorg "$display" -config "$here/xorg-dummy.conf" -noreset -nolisten tcp -sharevts -novtswitch \
      -logfile "$logdir/Xorg.log" >"$logdir/Xorg.out" 2>&1 &
  else
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$logdir/Xvfb.out" 2>&1 &
  fi
  ORB_XSERVER_PID=$!
  trap 'kill $ORB_XSERVER_PID 2>/dev/null; wait $ORB_XSERVER_PID 2>/dev/null' EXIT
  for _ in $(seq 1 100); do
    if DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then
      export DISPLAY="$display"
      return 0
    fi
    kill -0 $ORB_XSERVER_PID 2>/dev/null || break
    sleep 0.1
  done
  echo "The test X server did not start; its output:" >&2
  cat "$logdir"/* >&2
  return 1
}
orb_xserver_start
