#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need. Safe to run twice.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3 clang ccache
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-webengine-dev
  libqt6sql6-sqlite libqt6sql6-odbc qt6-qpa-plugins
  qtkeychain-qt6-dev libfontconfig-dev
  unixodbc unixodbc-dev tdsodbc libsqliteodbc sqlite3
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  xvfb xauth imagemagick fonts-noto-cjk
  dpkg-dev lintian appstream desktop-file-utils librsvg2-bin
  dbus-daemon dbus-session-bus-common
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
