#!/usr/bin/env bash
# Checks the Debian package as a household gets it:
#
#   check-package.sh [PACKAGE.deb]    (without one, scripts/package.sh makes it)
#
# What it holds and nothing else, lintian (no error, and every warning one that
# docs/building.md lists), the desktop entry and the AppStream metadata through their
# validators, its dependencies resolving (apt-get install --simulate), and the
# programs it carries running: ombrix-cli init and a search, ombrix --version,
# and the window on an X display with openbox, started with the desktop
# entry's own command line. Under CI (CI=true) it installs the package for
# real, runs the programs from /usr/bin and removes the package again;
# elsewhere it unpacks it into a temporary folder and runs them from there,
# leaving the machine as it was. The programs run in a temporary home, so that
# no alias or database of the user's is read or touched.
#
# It uses the X display of scripts/test.sh (OMBRIX_TEST_DISPLAY) or starts one
# itself. Ends with a line "package: N passed, N failed"; exit code 1 when a
# check failed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ci=false
[ "${CI:-}" = true ] && ci=true

# ombrix answers --version once that option is in; until then a build without
# it is told by the "Application Error" start, and the window below is the
# check that ombrix runs. Once every build has it, make this "required".
version_option=required

deb="${1:-}"
[ -n "$deb" ] || deb="$("$root/scripts/package.sh")"
deb="$(readlink -f "$deb")"
[ -f "$deb" ] || { echo "check-package: no package file $deb" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/ombrix-package.XXXXXX")"
installed=""
x_dir=""
cleanup() {
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq ombrix >/dev/null 2>&1 || true
  fi
  if [ -n "$x_dir" ]; then
    "$root/scripts/x-test-display.sh" stop "$x_dir" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

passed=0
failed=0
skipped=0
pass() {
  echo "package: PASS $1"
  passed=$((passed + 1))
}
fail() {
  echo "package: FAIL $1" >&2
  if [ -n "${2:-}" ] && [ -s "$2" ]; then sed 's/^/    /' "$2" >&2; fi
  failed=$((failed + 1))
}
skip() {
  echo "package: SKIP $1"
  skipped=$((skipped + 1))
}

version="$(dpkg-deb -f "$deb" Version)"
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, version $version"
echo "package: Depends: $(dpkg-deb -f "$deb" Depends)"

# What it holds: the three programs and the files of the desktop, the manual
# pages and the documents, and nothing of the build or the tests.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$work/files"
grep -v -E '^usr/(bin/ombrix(-cli|-start)?|share/applications/ombrix\.desktop|share/metainfo/[^/]+\.metainfo\.xml|share/icons/hicolor/[^/]+/apps/ombrix\.(png|svg)|share/man/(fr/)?man1/ombrix(-cli|-start)?\.1\.gz|share/doc/ombrix/[^/]+|share/doc/ombrix/docs/images/[^/]+\.png|share/ombrix/.+)$' \
  "$work/files" >"$work/strays" || true
missing=()
for f in usr/bin/ombrix usr/bin/ombrix-cli usr/bin/ombrix-start \
  usr/share/applications/ombrix.desktop usr/share/doc/ombrix/copyright \
  usr/share/doc/ombrix/changelog.gz usr/share/doc/ombrix/README.md.gz \
  usr/share/doc/ombrix/docs/images/window.png usr/share/icons/hicolor/scalable/apps/ombrix.svg \
  usr/share/man/man1/ombrix.1.gz usr/share/man/man1/ombrix-cli.1.gz \
  usr/share/man/man1/ombrix-start.1.gz usr/share/man/fr/man1/ombrix-cli.1.gz; do
  grep -qx "$f" "$work/files" || missing+=("$f")
done
for size in 16 24 32 48 64 128 256; do
  grep -qx "usr/share/icons/hicolor/${size}x$size/apps/ombrix.png" "$work/files" ||
    missing+=("the ${size} x $size icon")
done
grep -q '^usr/share/metainfo/' "$work/files" || missing+=("the AppStream metadata")
if [ -s "$work/strays" ] || [ ${#missing[@]} -gt 0 ]; then
  { [ ${#missing[@]} -eq 0 ] || echo "missing: ${missing[*]}"; sed 's/^/not ours to ship: /' "$work/strays"; } >"$work/contents.log"
  fail "the package holds its files and nothing else" "$work/contents.log"
else
  pass "the package holds its files and nothing else"
fi

# lintian: no error; each warning kept is named in docs/building.md with its reason.
lintian_code=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || lintian_code=$?
grep -v 'running with root privileges' "$work/lintian.log" >"$work/lintian.out" || true
echo "package: lintian says:"
if [ -s "$work/lintian.out" ]; then sed 's/^/    /' "$work/lintian.out"; else echo "    (nothing)"; fi
if [ "$lintian_code" -ne 0 ]; then
  fail "lintian reports no error"
else
  pass "lintian reports no error"
fi
: >"$work/unlisted"
sed -n 's/^W: ombrix[^:]*: \([a-z0-9+.-]*\).*/\1/p' "$work/lintian.out" | sort -u |
  while read -r tag; do
    grep -q -F "\`$tag\`" "$root/docs/building.md" || echo "$tag" >>"$work/unlisted"
  done
if [ -s "$work/unlisted" ]; then
  fail "every lintian warning is one docs/building.md lists" "$work/unlisted"
else
  pass "every lintian warning is one docs/building.md lists"
fi

# The desktop entry and the metadata as the package installs them.
tree="$work/tree"
dpkg-deb -x "$deb" "$tree"
entry="$tree/usr/share/applications/ombrix.desktop"
if desktop-file-validate "$entry" >"$work/desktop.log" 2>&1 && [ ! -s "$work/desktop.log" ]; then
  pass "desktop-file-validate finds nothing in the desktop entry"
else
  fail "desktop-file-validate finds nothing in the desktop entry" "$work/desktop.log"
fi
if appstreamcli validate --pedantic --no-net "$tree"/usr/share/metainfo/*.metainfo.xml \
  >"$work/appstream.log" 2>&1 &&
  appstreamcli validate-tree --pedantic --no-net "$tree" >>"$work/appstream.log" 2>&1; then
  pass "appstreamcli validate --pedantic passes the metadata"
else
  fail "appstreamcli validate --pedantic passes the metadata" "$work/appstream.log"
fi

# Its dependencies resolve on this machine's package lists.
if apt-get install --simulate "$deb" >"$work/simulate.log" 2>&1; then
  pass "apt-get install --simulate resolves its dependencies"
else
  fail "apt-get install --simulate resolves its dependencies" "$work/simulate.log"
fi

# The programs, installed or unpacked.
if [ "$ci" = true ]; then
  installed=yes
  if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/install.log" 2>&1 &&
    [ "$(dpkg-query -W -f='${Version}' ombrix 2>/dev/null)" = "$version" ]; then
    pass "apt-get install installs it"
  else
    fail "apt-get install installs it" "$work/install.log"
  fi
  bin=/usr/bin
else
  bin="$tree/usr/bin"
fi

home="$work/home"
mkdir -p "$home/config" "$home/data" "$home/system" "$home/runtime"
chmod 700 "$home/runtime"
export HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data"
export XDG_CONFIG_DIRS="$home/system" XDG_RUNTIME_DIR="$home/runtime" LC_ALL=C.UTF-8
export PATH="$bin:$PATH"
unset QT_SCALE_FACTOR

# ombrix --version, before any database exists: a build without the option
# would start, find no alias and end with its error box.
code=0
QT_QPA_PLATFORM=offscreen timeout 60 "$bin/ombrix" --version >"$work/version.log" 2>&1 || code=$?
if [ "$code" -eq 0 ] && grep -q -F "$version" "$work/version.log"; then
  pass "ombrix --version names $version"
elif [ "$version_option" = probe ] && grep -q 'Application Error' "$work/version.log"; then
  skip "ombrix --version: this ombrix has no such option yet; the window is checked below"
else
  fail "ombrix --version names $version" "$work/version.log"
fi

if "$bin/ombrix-cli" init --sample --if-missing >"$work/init.log" 2>&1 &&
  [ -f "$home/data/ombrix/household.sqlite" ]; then
  pass "ombrix-cli init --sample --if-missing makes the default database"
else
  fail "ombrix-cli init --sample --if-missing makes the default database" "$work/init.log"
fi

if "$bin/ombrix-cli" search 1.23 >"$work/search.log" 2>&1 && [ -s "$work/search.log" ] &&
  ! grep -q -v -E '^[0-9]+ stamps? totalling \$[0-9]+\.[0-9]{2}: ' "$work/search.log"; then
  pass "ombrix-cli search 1.23 lists its combinations"
else
  fail "ombrix-cli search 1.23 lists its combinations" "$work/search.log"
fi

# The window, started as the desktop menu starts it: the entry's Exec line
# (without field codes), its program found on the PATH as TryExec's is.
display="${OMBRIX_TEST_DISPLAY:-}"
if [ -z "$display" ]; then
  x_code=0
  settings="$("$root/scripts/x-test-display.sh" start --watch $$)" || x_code=$?
  if [ "$x_code" -eq 0 ]; then
    eval "$settings"
    x_dir="$OMBRIX_TEST_X_DIR"
    display="$OMBRIX_TEST_DISPLAY"
  fi
fi
window_check() {
  local exec_line try_exec args pid found="" id
  exec_line="$(sed -n 's/^Exec=//p' "$entry" | head -n 1 | sed 's/%[a-zA-Z]//g')"
  try_exec="$(sed -n 's/^TryExec=//p' "$entry" | head -n 1)"
  if [ -n "$try_exec" ] && [ "$(command -v "$try_exec")" != "$bin/$try_exec" ]; then
    echo "TryExec $try_exec is not the package's ($(command -v "$try_exec" || echo none))"
    return 1
  fi
  read -r -a args <<<"$exec_line"
  DISPLAY="$display" QT_QPA_PLATFORM=xcb "${args[@]}" >"$work/window-output.log" 2>&1 &
  pid=$!
  # ombrix-start becomes ombrix, whose window names that process.
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    for id in $(DISPLAY="$display" xprop -root _NET_CLIENT_LIST 2>/dev/null |
      grep -o '0x[0-9a-f]*'); do
      if DISPLAY="$display" xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" &&
        DISPLAY="$display" xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
        found="$id"
        break 2
      fi
    done
    sleep 0.2
  done
  if [ -n "$found" ]; then
    DISPLAY="$display" xprop -id "$found" WM_CLASS _NET_WM_NAME
    DISPLAY="$display" xprop -id "$found" _NET_WM_NAME | grep -q '"Ombrix"' || found=""
  else
    echo "no window of process $pid appeared on $display"
    cat "$work/window-output.log"
  fi
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$found" ]
}
if [ -z "$display" ]; then
  if [ "$ci" = true ]; then
    fail "the window starts from the desktop entry (no X display with openbox started)"
  else
    skip "the window starts from the desktop entry: Xvfb and openbox are not installed here"
  fi
elif window_check >"$work/window.log" 2>&1; then
  pass "the window starts from the desktop entry's command line"
else
  fail "the window starts from the desktop entry's command line" "$work/window.log"
fi

if [ -n "$installed" ]; then
  installed=""
  if DEBIAN_FRONTEND=noninteractive apt-get remove --purge -y -qq ombrix >"$work/remove.log" 2>&1 &&
    [ ! -e /usr/bin/ombrix ] && [ ! -e /usr/share/applications/ombrix.desktop ]; then
    pass "apt-get remove takes it away again"
  else
    fail "apt-get remove takes it away again" "$work/remove.log"
  fi
fi

echo "package: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
