# Sourced by demo.sh and screenshots.sh: serves a demo site written by siteclient-demo-gen on
# loopback and stops the server when the sourcing script exits.
#
#   start_demo_server SITE PORT

start_demo_server() {
    local site=$1 port=$2
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "${0##*/}: port $port on 127.0.0.1 is in use (is another demo still running?)" >&2
        exit 1
    fi

    # The TV server and the two other demo servers; port 80 as well where it may be bound, for the
    # pages the hub opens on the server host without a port.
    python3 demo/serve.py "$site/www" --bind 127.0.0.1 --bind 127.0.0.2 --bind 127.0.0.3 \
        --port "$port" --optional-port 80 >"$site/serve.log" 2>&1 &
    SERVER_PID=$!
    stop_server() {
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
    }
    trap stop_server EXIT
    trap 'exit 130' INT TERM

    # serve.py names each address once it listens there.
    until grep -q "on http://127.0.0.1:$port/" "$site/serve.log" 2>/dev/null; do
        if ! kill -0 "$SERVER_PID" 2>/dev/null; then
            echo "${0##*/}: the web server did not start:" >&2
            cat "$site/serve.log" >&2
            exit 1
        fi
        sleep 0.1
    done
}
