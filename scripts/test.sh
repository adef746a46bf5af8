#!/usr/bin/env bash
# Builds the sanitizer configuration, runs every test under a virtual X server,
# then runs each fuzz target for a short, fixed time, then the Windows stage
# (scripts/test-windows.sh: the mingw-w64 build and its tests under Wine).
# Exits non-zero on any failure; the last line is CTest's summary.
set -uo pipefail
cd "$(dirname "$0")/.."

FUZZ_SECONDS=${FUZZ_SECONDS:-30}
JOBS=${JOBS:-$(nproc)}

scripts/install-deps.sh || exit 1
scripts/install-node-tools.sh || exit 1

echo "== building (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake --preset asan >/dev/null || exit 1
cmake --build --preset asan -j "$JOBS" || exit 1

echo "== running tests under Xvfb"
ctest_log=$(mktemp)
xvfb-run -a -s "-noreset -screen 0 1920x1080x24" \
  ctest --preset asan -j "$JOBS" 2>&1 | tee "$ctest_log"
ctest_status=${PIPESTATUS[0]}

echo "== fuzzing each target for ${FUZZ_SECONDS}s"
fuzz_status=0
if cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j "$JOBS"; then
  for target in build/fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    seeds="fuzz/seeds/${name#fuzz_}"
    corpus=$(mktemp -d)
    [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/ 2>/dev/null
    # The export target loads with every reader: their seeds are its seeds.
    if [ "$name" = fuzz_export ]; then
      for reader in 3ds msa bin ms3d bvh; do cp -r "fuzz/seeds/$reader"/. "$corpus"/; done
    fi
    if "$target" "$corpus" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=0 >"$corpus.log" 2>&1; then
      echo "fuzz $name: clean"
    else
      echo "fuzz $name: FAILED"
      tail -n 40 "$corpus.log"
      fuzz_status=1
    fi
    rm -rf "$corpus" "$corpus.log"
  done
else
  echo "fuzz build failed"
  fuzz_status=1
fi

echo "== Windows stage: the mingw-w64 build, its tests and the viewer under Wine"
windows_status=0
JOBS="$JOBS" scripts/test-windows.sh asan || windows_status=1

summary=$(grep -E "tests passed|tests failed" "$ctest_log" | tail -n 1)
rm -f "$ctest_log"
if [ "$ctest_status" -ne 0 ] || [ "$fuzz_status" -ne 0 ] || [ "$windows_status" -ne 0 ] ||
    [ -z "$summary" ]; then
  echo "${summary:-ctest did not report a summary}"
  exit 1
fi
echo "$summary"
