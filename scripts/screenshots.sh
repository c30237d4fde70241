#!/usr/bin/env bash
# Makes the README's screenshots: writes the demo site, serves it on loopback and, under Xvfb,
# opens each window by its name and saves docs/<name>.png. A window this build does not have
# yet is skipped with a note.
#
#   bash scripts/screenshots.sh [NAME...]      (after bash scripts/setup.sh)
#
# Default names: the TV player playing (music), the server-data player
# (musickqserver_data_Data), my music (mp3), the hub (tessavane), the settings window (sys), the
# tunnel windows (sz, frpc), the video windows (musicav, av2) and the office login (webmyie).
# SITECLIENT_BUILD_DIR chooses another build folder.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
BUILD_DIR="${SITECLIENT_BUILD_DIR:-build}"
SITE="$BUILD_DIR/screenshot-site"
PORT=6818
names=("$@")
[ "${#names[@]}" -gt 0 ] || names=(music musickqserver_data_Data mp3 tessavane sys sz frpc musicav av2 webmyie)

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --target siteclient-demo-gen siteclient-shots

rm -rf "$SITE"
"$BUILD_DIR/demo/siteclient-demo-gen" "$SITE"
source scripts/demo-server.sh
start_demo_server "$SITE" "$PORT"

if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi
# The pictures are taken on a screen of their own, never on the user's display.
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1600x1000x24" \
    "$BUILD_DIR/demo/siteclient-shots" --drive-c "$SITE/drive_c" \
    --config "$SITE/siteclient.ini" --out docs "${names[@]}"
