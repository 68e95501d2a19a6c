#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs, only those that are missing.
#   engine:  compiler, CMake, Ninja, libxml2, zlib, GoogleTest
#   desktop: Qt 6 Widgets, Charts and Test. On Debian 12 the CMake package of Qt 6 Charts also
#            needs Qt 6 OpenGL's (libqt6opengl6-dev, only a recommendation of qt6-base-dev, so it is
#            named here); the window and its tests run on the offscreen platform or under Xvfb,
#            and a font is needed for text to be laid out there.
set -euo pipefail

packages=(build-essential cmake ninja-build pkg-config
          libgtest-dev libgmock-dev libxml2-dev libxml2-utils zlib1g-dev
          qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-charts-dev qt6-qpa-plugins
          libgl-dev libglx-dev libopengl-dev libvulkan-dev fonts-dejavu-core
          xvfb xauth)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
