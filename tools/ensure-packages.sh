#!/usr/bin/env bash
# Installs the Debian packages that are missing: with no argument those that
# building and playing the game need, with --tests also those of the tests.
# Uses sudo when not run as root; says what it installs.
set -euo pipefail

packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    # The fuzz targets: clang with libFuzzer and the sanitizers' runtimes.
    clang libclang-rt-14-dev
    # The window tests run the game under a real X server and look at it.
    xvfb xdotool x11-apps x11-utils imagemagick libxfixes-dev
    # A window manager for full screen and the window's smallest size, as on a desktop.
    openbox
    # The install tests: the validators, and the .deb with its checks.
    desktop-file-utils appstream man-db dpkg-dev file lintian
    # The web tests build the page and drive it in a headless browser.
    emscripten chromium python3-websocket
  )
fi
if [[ "${1:-}" == "--web" ]]; then
  packages=(cmake make emscripten g++ libpng-dev)
fi
if [[ "${1:-}" == "--windows" || "${1:-}" == "--tests" ]]; then
  # The Windows build (windows/build): the cross compilers, Debian's sources
  # of the libraries, the icon packer, the zip and the installer; and Wine,
  # which runs its tests.
  [[ "${1:-}" == "--windows" ]] && packages=(cmake g++ make pkg-config libpng-dev)
  packages+=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 dpkg-dev python3 zip nsis)
  [[ "${1:-}" == "--tests" ]] && packages+=(wine64 unzip)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
