#!/usr/bin/env bash
# Builds Ombrix and runs every test. Most suites run offscreen; the real-window
# suites run on a throwaway X display with a window manager that this starts
# (scripts/x-test-display.sh) and stops on exit. Without Xvfb and openbox they
# skip and say why; under CI (CI=true) a display that does not start is a failure.
#
# The store, search and CLI suites run once on SQLite and once on PostgreSQL:
# for the PostgreSQL rows this starts a throwaway cluster of its own (a unix
# socket in a temporary folder, never a system cluster) and stops it on exit.
# Without PostgreSQL on the machine those rows skip and say why; under CI
# (CI=true) a server that cannot start is a failure.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OMBRIX_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen

pg_dir=""
x_dir=""
stop_server() {
  if [ -n "$pg_dir" ]; then
    "$root/scripts/pg-test-cluster.sh" stop "$pg_dir" || true
    pg_dir=""
  fi
  if [ -n "$x_dir" ]; then
    "$root/scripts/x-test-display.sh" stop "$x_dir" || true
    x_dir=""
  fi
}
trap stop_server EXIT
trap 'exit 130' INT TERM

unset OMBRIX_TEST_PG_DIR OMBRIX_TEST_PG_SOCKET_DIR OMBRIX_TEST_PG_PORT OMBRIX_TEST_PG_USER \
  OMBRIX_TEST_PG_UNAVAILABLE
status=0
settings="$("$root/scripts/pg-test-cluster.sh" start --watch $$)" || status=$?
if [ "$status" -eq 0 ]; then
  eval "$settings"
  pg_dir="$OMBRIX_TEST_PG_DIR"
else
  if [ "$status" -eq 3 ]; then
    reason="PostgreSQL is not installed here (no initdb, pg_ctl and postgres found)"
  else
    reason="the throwaway PostgreSQL cluster did not start (its messages are above)"
  fi
  export OMBRIX_TEST_PG_UNAVAILABLE="$reason"
  if [ "${CI:-}" = true ]; then
    echo "test.sh: $reason; under CI the PostgreSQL rows fail" >&2
  else
    echo "test.sh: $reason; the PostgreSQL rows skip" >&2
  fi
fi

unset OMBRIX_TEST_X_DIR OMBRIX_TEST_DISPLAY OMBRIX_TEST_X_UNAVAILABLE
x_status=0
x_settings="$("$root/scripts/x-test-display.sh" start --watch $$)" || x_status=$?
if [ "$x_status" -eq 0 ]; then
  eval "$x_settings"
  x_dir="$OMBRIX_TEST_X_DIR"
else
  if [ "$x_status" -eq 3 ]; then
    reason="Xvfb and openbox are not installed here"
  else
    reason="the test X display (Xvfb with openbox) did not start (its messages are above)"
  fi
  export OMBRIX_TEST_X_UNAVAILABLE="$reason"
  if [ "${CI:-}" = true ]; then
    echo "test.sh: $reason; under CI the real-window suites fail" >&2
  else
    echo "test.sh: $reason; the real-window suites skip" >&2
  fi
fi

cd "$build"
result=0
ctest --output-on-failure -j"$(nproc)" --timeout 900 || result=$?
if [ "$status" -ne 0 ] && [ "${CI:-}" = true ]; then
  echo "test.sh: under CI the PostgreSQL rows must run: $OMBRIX_TEST_PG_UNAVAILABLE" >&2
  result=1
fi
if [ "$x_status" -ne 0 ] && [ "${CI:-}" = true ]; then
  echo "test.sh: under CI the real-window suites must run: $OMBRIX_TEST_X_UNAVAILABLE" >&2
  result=1
fi
exit "$result"
