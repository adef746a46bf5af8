#!/usr/bin/env bash
# The Windows stage of the test command: builds the Windows programs and
# tests with mingw-w64 (the `windows` preset), runs that test set under Wine
# on a virtual X server, then drives the Windows viewer and buttons example
# under Wine with the Linux build's tests of them (Wine's windows are X
# windows).
# Exits non-zero on any failure; the last line is a summary.
#
#   scripts/test-windows.sh [LINUX_PRESET]
#
# LINUX_PRESET (default release) is the Linux build whose viewer tests drive
# the Windows viewer; scripts/test.sh passes the one it has just built.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
linux_preset=${1:-release}
JOBS=${JOBS:-$(nproc)}

# Everything below runs on one virtual X server, so one wineserver serves
# every Wine process of the stage.
if [ -z "${CRISTALLO_IN_XVFB:-}" ]; then
  scripts/install-deps.sh || exit 1
  CRISTALLO_IN_XVFB=1 exec xvfb-run -a -s "-noreset -screen 0 1920x1080x24" "$0" "$@"
fi

wine=""
for candidate in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64 "$(command -v wine64)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then
    wine=$candidate
    break
  fi
done
if [ -z "$wine" ]; then
  echo "test-windows: no wine64 launcher found"
  exit 1
fi

echo "== building the Windows programs (mingw-w64)"
cmake --preset windows >/dev/null || exit 1
cmake --build --preset windows -j "$JOBS" || exit 1

export WINEPREFIX="$root/build/windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "== preparing the Wine prefix"
"$wine" wineboot --init >/dev/null 2>&1

echo "== running the Windows tests under Wine"
# Now and then Wine fails to start a test program at all: no output, not even
# the test framework's first line, after 20 ms (about once in three runs of
# the set, a different test each time, each passing when run again). A test
# that fails runs once more, as the viewer's do below: a fault of ours fails
# both times, and the first failure stays in the log.
log=$(mktemp)
ctest --preset windows -j "$JOBS" --repeat until-pass:2 2>&1 | tee "$log"
windows_status=${PIPESTATUS[0]}
windows_summary=$(grep -E "tests passed|tests failed" "$log" | tail -n 1)

echo "== driving the Windows viewer and buttons example under Wine"
cmake --preset "$linux_preset" >/dev/null &&
  cmake --build --preset "$linux_preset" --target test_viewer test_controls || exit 1
# One at a time: each test starts a program and sends real input (the viewer's
# tests with and without motion: the playing figure, its keys and title). The
# built-in-fonts variants are about our own dialog, not Wine's. A test that
# fails runs once more: once in a dozen full stages, Wine answered a full-screen
# viewer's GetSystemMetrics with 1024 x 768 on the 1920 x 1080 server (its
# window then covered only that much), and the same test passed in every
# run since. A fault of ours fails both times; the first failure stays in
# the log.
CRISTALLO_WINDOWS_VIEWER="$root/build/windows/viewer/viewer.exe" \
  CRISTALLO_WINDOWS_BUTTONS="$root/build/windows/examples/buttons.exe" CRISTALLO_WINE="$wine" \
  ctest --preset "$linux_preset" -R '^(Viewer|ViewerMotion|ButtonsExample)\..*/Wine' -j 1 \
  --repeat until-pass:2 2>&1 | tee "$log"
viewer_status=${PIPESTATUS[0]}
viewer_summary=$(grep -E "tests passed|tests failed" "$log" | tail -n 1)
rm -f "$log"
"$(dirname "$wine")/wineserver" -k 2>/dev/null

echo "windows tests: ${windows_summary:-no summary}"
echo "windows viewer and buttons under wine: ${viewer_summary:-no summary}"
[ "$windows_status" -eq 0 ] && [ "$viewer_status" -eq 0 ] && [ -n "$windows_summary" ] &&
  [ -n "$viewer_summary" ]
