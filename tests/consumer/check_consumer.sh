#!/usr/bin/env bash
# check_consumer.sh BUILD CONSUMER-SOURCE SCRATCH CXX CXXFLAGS LDFLAGS [BUILD-TYPE]
#
# Installs BUILD into SCRATCH/prefix, then builds the consumer program there
# with find_package(cristallo) and with pkg-config, and runs both on the
# installed sample model. Fails on the first step that fails.
set -euo pipefail
build=$1 source=$2 scratch=$3 cxx=$4 cxxflags=$5 ldflags=$6 type=${7:-Release}

rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" \
  || { cat "$scratch/install.log"; exit 1; }
model=$prefix/share/cristallo/cristallo1.3ds
[ -f "$model" ] || { echo "no sample model at $model"; exit 1; }

check_run() {
  local program=$1 out
  out=$("$program" "$model")
  echo "$(basename "$(dirname "$program")"): $out"
  # The sample model: a rock and its crystals, three materials.
  [[ $out =~ ^cristallo\ [0-9.]+:\ ([0-9]+)\ meshes,\ 3\ materials ]] && [ "${BASH_REMATCH[1]}" -gt 1 ] \
    || { echo "unexpected output from $program"; exit 1; }
}

echo "== find_package(cristallo)"
cmake -S "$source" -B "$scratch/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxxflags" \
  -DCMAKE_EXE_LINKER_FLAGS="$ldflags" -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$scratch/cmake"
check_run "$scratch/cmake/consumer"

echo "== pkg-config cristallo"
mkdir -p "$scratch/pkgconfig"
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
flags=$(pkg-config --cflags --libs cristallo)
echo "$flags"
# shellcheck disable=SC2086  # the flags are words
"$cxx" -std=c++20 $cxxflags "$source/consumer.cpp" -o "$scratch/pkgconfig/consumer" $ldflags $flags
check_run "$scratch/pkgconfig/consumer"
