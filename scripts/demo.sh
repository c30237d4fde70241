#!/usr/bin/env bash
# Builds the client, writes the demo site, serves it on loopback and opens the client on it.
# The web server stops when the client exits. Without a display the client runs under xvfb-run.
#
#   bash scripts/demo.sh            (after bash scripts/setup.sh)
#
# SITECLIENT_BUILD_DIR chooses another build folder (default: build).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
BUILD_DIR="${SITECLIENT_BUILD_DIR:-build}"
SITE="$BUILD_DIR/demo-site"
PORT=6818

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" --target siteclient siteclient-demo-gen

"$BUILD_DIR/demo/siteclient-demo-gen" "$SITE"

source scripts/demo-server.sh
start_demo_server "$SITE" "$PORT"
echo "demo.sh: demo site served on http://127.0.0.1:$PORT/ (log: $SITE/serve.log)"

# Qt WebEngine refuses to start its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

CLIENT=("$BUILD_DIR/siteclient" --drive-c "$SITE/drive_c" --config "$SITE/siteclient.ini")
status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "${CLIENT[@]}" || status=$?
else
    echo "demo.sh: no display; running the client under xvfb-run"
    xvfb-run -a -s "-screen 0 1600x1000x24" "${CLIENT[@]}" || status=$?
fi
exit "$status"
