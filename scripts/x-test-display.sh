#!/usr/bin/env bash
# A throwaway X display with a window manager, for the suites that test the
# window as people run it (asynchronous resizes, frames, real painting).
#
#   x-test-display.sh start [--watch PID]
#                                  start Xvfb on a free display number (it picks one itself, so
#                                  parallel runs never collide) and openbox on it; prints the
#                                  settings as shell lines (export NAME='value'). With --watch,
#                                  both are stopped and their folder removed once the process
#                                  PID has ended, however it ended.
#   x-test-display.sh stop DIR     stop that display's window manager and server, remove DIR
#
# The screen is 1280 x 1024 at 24 bits; the server listens on no TCP port.
# Exit codes: 0 done, 3 Xvfb or openbox not installed, 1 anything else.
set -euo pipefail

marker=.ombrix-test-display
geometry="${OMBRIX_TEST_X_SCREEN:-1280x1024x24}"

die() {
  echo "x-test-display: $*" >&2
  exit 1
}

check_dir() {
  local dir="${1:-}"
  [ -n "$dir" ] || die "no display folder given"
  [ -f "$dir/$marker" ] || die "$dir is not a test display folder"
}

# Ends the process whose id the file holds, waiting a little for it to go.
end_process() {
  local file="$1" pid
  [ -f "$file" ] || return 0
  pid="$(cat "$file")"
  case "$pid" in '' | *[!0-9]*) return 0 ;; esac
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

cmd_stop() {
  local dir="${1:-}"
  check_dir "$dir"
  end_process "$dir/openbox.pid"
  end_process "$dir/xvfb.pid"
  rm -rf "$dir"
}

cmd_start() {
  local watch=""
  if [ "${1:-}" = --watch ]; then
    watch="${2:-}"
    case "$watch" in '' | *[!0-9]*) die "--watch needs a process id" ;; esac
  fi
  if ! command -v Xvfb >/dev/null 2>&1 || ! command -v openbox >/dev/null 2>&1; then
    echo "x-test-display: Xvfb and openbox are needed (scripts/deps.sh installs them)" >&2
    exit 3
  fi
  local dir
  dir="$(mktemp -d "${TMPDIR:-/tmp}/ombrix-x.XXXXXX")"
  touch "$dir/$marker"
  chmod 700 "$dir"
  # Anything that fails from here on leaves nothing running.
  trap 'cmd_stop "$dir" >/dev/null 2>&1 || true' ERR

  # Xvfb writes the display number it took to the descriptor once it accepts clients.
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp -noreset 3>"$dir/display" \
    </dev/null >"$dir/xvfb.log" 2>&1 &
  echo $! >"$dir/xvfb.pid"
  local number=""
  for _ in $(seq 100); do
    number="$(tr -dc 0-9 <"$dir/display")"
    [ -n "$number" ] && break
    kill -0 "$(cat "$dir/xvfb.pid")" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$number" ]; then
    cat "$dir/xvfb.log" >&2 || true
    cmd_stop "$dir"
    die "Xvfb did not start"
  fi

  HOME="$dir" DISPLAY=":$number" openbox --sm-disable </dev/null >"$dir/openbox.log" 2>&1 &
  echo $! >"$dir/openbox.pid"
  # The window manager is running once it has named itself on the root window.
  local ready=""
  for _ in $(seq 100); do
    if DISPLAY=":$number" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      ready=1
      break
    fi
    kill -0 "$(cat "$dir/openbox.pid")" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$ready" ]; then
    cat "$dir/openbox.log" >&2 || true
    cmd_stop "$dir"
    die "openbox did not start on display :$number"
  fi
  trap - ERR

  if [ -n "$watch" ]; then
    # Detached from the caller's pipes, so that it waits for nobody but PID.
    (
      while kill -0 "$watch" 2>/dev/null; do sleep 1; done
      if [ -f "$dir/$marker" ]; then cmd_stop "$dir"; fi
    ) </dev/null >/dev/null 2>&1 &
  fi
  echo "export OMBRIX_TEST_X_DIR='$dir'"
  echo "export OMBRIX_TEST_DISPLAY=':$number'"
}

case "${1:-}" in
start) cmd_start "${2:-}" "${3:-}" ;;
stop) cmd_stop "${2:-}" ;;
*)
  echo "usage: x-test-display.sh start [--watch PID] | stop DIR" >&2
  exit 1
  ;;
esac
