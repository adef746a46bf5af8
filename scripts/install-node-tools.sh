#!/usr/bin/env bash
# Installs the Node programs the tests run into build/node-tools (outside the
# repository's tracked files), at pinned versions: the Khronos glTF validator.
# Quick when they are already there. Needs node and npm (install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

GLTF_VALIDATOR_VERSION=2.0.0-dev.3.10
dir=build/node-tools

installed=$(node -p "require('./$dir/node_modules/gltf-validator/package.json').version" 2>/dev/null || true)
if [ "$installed" = "$GLTF_VALIDATOR_VERSION" ]; then
  exit 0
fi
mkdir -p "$dir"
npm install --prefix "$dir" --no-audit --no-fund --loglevel=error \
  "gltf-validator@$GLTF_VALIDATOR_VERSION"
