#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages quorv needs, skipping those already present.
# Works as root or through sudo.
#   install-deps.sh run    what building and running the editor and
#                          quorv-script needs
#   install-deps.sh [test] that and everything the tests, the benchmarks, the
#                          format check and the package need
#   install-deps.sh deb    that and what running the Debian packages'
#                          autopkgtest (debian/tests) needs
set -euo pipefail
what=${1:-test}

run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libqt6openglwidgets6
  libx11-dev libxcb1-dev libgl-dev libegl-dev libopengl-dev
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0
  libpng-dev
  # the PDF, SVG and PNG export (the runtime library comes with it)
  libcairo2-dev libcairo2
)
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-utils imagemagick
  ghostscript strace
  clang-14 clang-format-14 libclang-rt-14-dev
  # the window under a window manager, and under a Wayland compositor
  openbox wmctrl weston qt6-wayland
  # the window's latency measured from outside (bench/window)
  libxtst-dev libxext-dev
  # the window's AT-SPI tree, read on a private session bus
  at-spi2-core dbus
  # the desktop metadata, the file type and the Debian packages (debian/)
  desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl dpkg-dev man-db
  lintian debhelper dh-python
  # the Python module (python/) and its tests
  pybind11-dev python3-dev python3-numpy python3-pytest
  # an independent B-spline evaluation for the scheme families' tests
  python3-scipy
  # the exported PDFs checked and rasterised
  poppler-utils qpdf
)

deb_packages=(
  autopkgtest
)

case "$what" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  deb) packages=("${run_packages[@]}" "${test_packages[@]}" "${deb_packages[@]}") ;;
  *) echo "usage: $0 [run|test|deb]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
