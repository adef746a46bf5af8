#!/usr/bin/env bash
# Builds the viewer and runs it in a folder holding the sample model.
#
#   scripts/run-viewer.sh [MODEL]
#
# MODEL (default viewer/cristallo1.3ds) is copied into build/run-viewer/ as
# cristallo1.3ds, the name the viewer loads. On a desktop the viewer simply
# opens. With no display reachable the run goes under a virtual X server
# (Xvfb): the question is answered No, the viewer draws for a few seconds, a
# short left drag turns the model, a screenshot of the window is saved as PNG
# and its path printed, then Escape ends the run. The script's exit status is
# the viewer's exit code (0 for a normal end).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

model=${1:-viewer/cristallo1.3ds}
if [ ! -f "$model" ]; then
  echo "run-viewer: no model file $model" >&2
  exit 1
fi

scripts/install-deps.sh
echo "== building (release)"
cmake --preset release >/dev/null
cmake --build --preset release --target viewer viewer_driver

viewer="$root/build/release/viewer/viewer"
driver="$root/build/release/tests/driver/viewer_driver"
folder="$root/build/run-viewer"
rm -rf "$folder"
mkdir -p "$folder"
cp "$model" "$folder/cristallo1.3ds"

if [ -n "${DISPLAY:-}" ] && "$driver" --probe 2>/dev/null; then
  echo "== running the viewer on $DISPLAY in $folder"
  status=0
  (cd "$folder" && "$viewer") || status=$?
  echo "viewer exit code: $status"
  exit "$status"
fi

echo "== no display: running the viewer under Xvfb in $folder"
screenshot="$folder/screenshot.png"
# The driver prints the screenshot's path and the viewer's exit code.
status=0
xvfb-run -a -s "-noreset -screen 0 1280x1024x24" \
  "$driver" "$viewer" "$folder" "$screenshot" --draw-ms 3000 || status=$?
exit "$status"
