#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Only packages that are missing are installed; nothing comes from outside Debian.
set -euo pipefail

PACKAGES=(
  cmake ninja-build ccache g++ lld pkg-config clang-format
  qt6-base-dev qt6-svg-dev qt6-multimedia-dev libqt6svg6 libqt6multimedia6
  qt6-qpa-plugins libgl-dev libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  libavcodec-dev libavformat-dev libavfilter-dev libavutil-dev libswscale-dev libswresample-dev
  libarchive-dev libcurl4-openssl-dev libspeexdsp-dev libpulse-dev libxcb1-dev
  libgtest-dev libgmock-dev
  xvfb xauth openbox x11-utils xdotool fonts-wqy-microhei locales
  ffmpeg 7zip
  espeak-ng libavdevice-dev
  libopencv-core-dev libopencv-imgproc-dev libopencv-objdetect-dev opencv-data
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us
  libuchardet-dev
  pulseaudio pulseaudio-utils dbus-daemon
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
