#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: installs only
# what is missing, runs apt-get update only then, and uses sudo when not root.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config git
  # windows, input, shapes
  libx11-dev libxext-dev libxcursor-dev
  # GL: GLX, GLU, Mesa's software renderer where there is no GPU
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  # GL with no display server at all (modelshot, the thumbnailer, the icon
  # drawn at build time): GLVND's EGL and Mesa's EGL behind it
  libegl-dev libegl-mesa0
  # the desktop's files and their checks: the MIME database, gio to read it
  # as file managers do, the .desktop validator
  shared-mime-info libglib2.0-bin xdg-utils desktop-file-utils
  # message boxes and BMP decoding; the core fonts SDL's X11 dialog draws with
  libsdl2-dev xfonts-base
  # full screen on one monitor (RandR 1.5 monitors)
  libxrandr-dev
  # PNG output
  libpng-dev
  # tests: GoogleTest, a real X server, real input events
  libgtest-dev xvfb xauth libxtst-dev
  # desktop tests: a real window manager, two monitors on one virtual screen
  openbox x11-xserver-utils
  # fuzzing
  clang libclang-rt-14-dev
  # benchmarks and their peers
  libbenchmark-dev libassimp-dev lib3ds-dev
  # glTF export, and its checks: the Khronos validator (an npm package; this
  # nodejs ships npm itself) and assimp's importer
  libtinygltf-dev nlohmann-json3-dev nodejs
  # locale sources, from which the tests build locales with a decimal comma
  # (localedef itself is in the essential libc-bin)
  locales
  # Windows programs: the cross compiler, GoogleTest's sources, Wine to run the tests
  g++-mingw-w64-x86-64 googletest wine64
  # PNG output of the Windows programs (header only; there is no libpng for mingw-w64)
  libstb-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
