#!/usr/bin/env bash
# Builds the viewer and runs it in a folder holding the sample model.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release
if [ ! -x build/release/viewer/viewer ]; then
  echo "run-viewer: the viewer is not built yet (it lands with the viewer issue)." >&2
  exit 1
fi
