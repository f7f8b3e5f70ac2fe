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
#
# Every C++ source must follow the committed .clang-format
# (scripts/check-format.sh). Then it makes the Debian package and checks it
# as a household gets it (scripts/check-package.sh: under CI it installs the
# package for real and removes it again; elsewhere it only unpacks it into a
# temporary folder).
#
# The whole suite then runs a second time, built with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize/ (or $OMBRIX_SANITIZE_BUILD_DIR),
# without the benchmarks: any report fails its test. OMBRIX_NO_SANITIZE=1
# leaves that run out, for a quicker loop.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${OMBRIX_BUILD_DIR:-$root/build}"
sanitize_build="${OMBRIX_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
"$root/scripts/deps.sh" test
"$root/scripts/build.sh"
if [ "${OMBRIX_NO_SANITIZE:-}" != 1 ]; then
  OMBRIX_BUILD_DIR="$sanitize_build" "$root/scripts/build.sh" \
    -DOMBRIX_SANITIZE=ON -DOMBRIX_BUILD_BENCH=OFF
fi
export QT_QPA_PLATFORM=offscreen

pg_dir=""
x_dir=""
stop_servers() {
  if [ -n "$pg_dir" ]; then
    "$root/scripts/pg-test-cluster.sh" stop "$pg_dir" || true
    pg_dir=""
  fi
  if [ -n "$x_dir" ]; then
    "$root/scripts/x-test-display.sh" stop "$x_dir" || true
    x_dir=""
  fi
}
trap stop_servers EXIT
trap 'exit 130' INT TERM

# start_throwaway SCRIPT WHAT MISSING FAILED: starts a throwaway server with
# its script and takes the settings it prints. When it cannot, it exports why
# as OMBRIX_TEST_<WHAT>_UNAVAILABLE for the suites that need the server (MISSING
# when the programs are not installed, FAILED otherwise) and returns non-zero.
start_throwaway() {
  local script="$1" what="$2" missing="$3" failed="$4" settings code=0 reason
  settings="$("$root/scripts/$script" start --watch $$)" || code=$?
  if [ "$code" -eq 0 ]; then
    eval "$settings"
    return 0
  fi
  if [ "$code" -eq 3 ]; then reason="$missing"; else reason="$failed"; fi
  export "OMBRIX_TEST_${what}_UNAVAILABLE=$reason"
  if [ "${CI:-}" = true ]; then
    echo "test.sh: $reason; under CI the suites that need it fail" >&2
  else
    echo "test.sh: $reason; the suites that need it skip" >&2
  fi
  return "$code"
}

unset OMBRIX_TEST_PG_DIR OMBRIX_TEST_PG_SOCKET_DIR OMBRIX_TEST_PG_PORT OMBRIX_TEST_PG_USER \
  OMBRIX_TEST_PG_UNAVAILABLE OMBRIX_TEST_X_DIR OMBRIX_TEST_DISPLAY OMBRIX_TEST_X_UNAVAILABLE
status=0
start_throwaway pg-test-cluster.sh PG \
  "PostgreSQL is not installed here (no initdb, pg_ctl and postgres found)" \
  "the throwaway PostgreSQL cluster did not start (its messages are above)" || status=$?
pg_dir="${OMBRIX_TEST_PG_DIR:-}"
x_status=0
start_throwaway x-test-display.sh X "Xvfb and openbox are not installed here" \
  "the test X display (Xvfb with openbox) did not start (its messages are above)" || x_status=$?
x_dir="${OMBRIX_TEST_X_DIR:-}"

result=0
"$root/scripts/check-format.sh" || result=1
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 900) || result=$?
echo "test.sh: the Debian package, made and checked as a household installs it"
if deb="$(OMBRIX_BUILD_DIR="$build" "$root/scripts/package.sh")"; then
  "$root/scripts/check-package.sh" "$deb" || result=$?
else
  echo "test.sh: the Debian package was not made (the reason is above)" >&2
  result=1
fi
if [ "${OMBRIX_NO_SANITIZE:-}" != 1 ]; then
  echo "test.sh: the suite again, under AddressSanitizer and UndefinedBehaviorSanitizer"
  started=$SECONDS
  # A report ends the process with a failure; UBSan says where it was.
  (cd "$sanitize_build" &&
    ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=0:detect_stack_use_after_return=1}" \
      UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
      LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}" \
      ctest --output-on-failure -j"$(nproc)" --timeout 1800) || result=$?
  echo "test.sh: the sanitizer run took $((SECONDS - started)) s"
fi
if [ "$status" -ne 0 ] && [ "${CI:-}" = true ]; then
  echo "test.sh: under CI the PostgreSQL rows must run: $OMBRIX_TEST_PG_UNAVAILABLE" >&2
  result=1
fi
if [ "$x_status" -ne 0 ] && [ "${CI:-}" = true ]; then
  echo "test.sh: under CI the real-window suites must run: $OMBRIX_TEST_X_UNAVAILABLE" >&2
  result=1
fi
exit "$result"
