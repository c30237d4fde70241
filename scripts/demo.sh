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

if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
    echo "demo.sh: port $PORT on 127.0.0.1 is in use (is another demo still running?)" >&2
    exit 1
fi

# The TV server and the two other demo servers; port 80 as well where it may be bound, for the
# pages the hub opens on the server host without a port.
python3 demo/serve.py "$SITE/www" --bind 127.0.0.1 --bind 127.0.0.2 --bind 127.0.0.3 \
    --port "$PORT" --optional-port 80 >"$SITE/serve.log" 2>&1 &
SERVER_PID=$!
stop_server() {
    kill "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
}
trap stop_server EXIT
trap 'exit 130' INT TERM

# serve.py names each address once it listens there.
until grep -q "on http://127.0.0.1:$PORT/" "$SITE/serve.log" 2>/dev/null; do
    if ! kill -0 "$SERVER_PID" 2>/dev/null; then
        echo "demo.sh: the web server did not start:" >&2
        cat "$SITE/serve.log" >&2
        exit 1
    fi
    sleep 0.1
done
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
