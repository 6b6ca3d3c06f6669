#!/usr/bin/env bash
# Installs every Debian 12 package Tempello needs to build, run and test.
# Idempotent and non-interactive; run as root (or through sudo).
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # Qt 6 (and xcb, for the X11 startup notification)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev libvulkan-dev libxcb1-dev
  qt6-multimedia-dev qt6-svg-dev qt6-sensors-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  # Qt's own texts (standard buttons, dialogs) in the user's language
  qt6-translations-l10n
  # media: libavcodec carries the x265 HEVC encoder; ffmpeg/ffprobe check our output
  libavcodec-dev libavformat-dev libswscale-dev libavutil-dev ffmpeg
  # playback of HEVC through Qt Multimedia
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  # the frame journal's lossless compression
  libzstd-dev
  # video library index
  libsqlite3-dev
  # account sign-in: the ID token's signature (cjose, which builds on OpenSSL and Jansson)
  libssl-dev libcjose-dev libjansson-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # side-by-side stacking comparison in bench/compute
  imagemagick
  # single-instance tests run private session buses; the installed desktop
  # entries, AppStream metainfo and manual pages are checked with their validators
  dbus-daemon desktop-file-utils appstream appstream-util groff-base
)

source "$(dirname "${BASH_SOURCE[0]}")/install-packages.sh"
install_packages "${packages[@]}"
