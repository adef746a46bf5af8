#!/usr/bin/env bash
# Builds the viewer and runs it on a model.
#
#   scripts/run-viewer.sh [--fit] [MODEL]
#
# The arguments go to the viewer as they are, and it runs in the folder the
# script was called from, so MODEL is found as typed; with no MODEL the
# sample model viewer/cristallo1.3ds is shown. On a desktop the viewer simply
# opens. With no display reachable the run goes under a virtual X server
# (Xvfb): the question is answered No, the viewer draws for a few seconds, a
# short left drag turns the model, a screenshot of the window is saved as PNG
# (build/run-viewer/screenshot.png) and its path printed, then Escape ends the
# run. The script's exit status is the viewer's exit code (0 for a normal
# end).
set -euo pipefail
here=$(pwd)
cd "$(dirname "$0")/.."
root=$(pwd)

args=("$@")
named=no
for arg in "${args[@]}"; do
  case "$arg" in
    -*) ;;
    *) named=yes ;;
  esac
done
if [ "$named" = no ]; then args+=("$root/viewer/cristallo1.3ds"); fi

scripts/install-deps.sh
echo "== building (release)"
cmake --preset release >/dev/null
cmake --build --preset release --target viewer viewer_driver

viewer="$root/build/release/viewer/viewer"
driver="$root/build/release/tests/driver/viewer_driver"
folder="$root/build/run-viewer"
mkdir -p "$folder"

# --help, --version and usage errors need no display.
for arg in "${args[@]}"; do
  case "$arg" in
    --help | -h | --version) cd "$here" && exec "$viewer" "${args[@]}" ;;
  esac
done

if [ -n "${DISPLAY:-}" ] && "$driver" --probe 2>/dev/null; then
  echo "== running the viewer on $DISPLAY"
  status=0
  (cd "$here" && "$viewer" "${args[@]}") || status=$?
  echo "viewer exit code: $status"
  exit "$status"
fi

echo "== no display: running the viewer under Xvfb"
screenshot="$folder/screenshot.png"
rm -f "$screenshot"
# The driver prints the screenshot's path and the viewer's exit code.
status=0
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" \
  "$driver" "$viewer" "$here" "$screenshot" --draw-ms 3000 -- "${args[@]}" || status=$?
exit "$status"
