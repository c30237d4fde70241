#!/usr/bin/env bash
# The installed client under Wine on the demo site, driven as a user would. After
# `bash scripts/windows.sh`:
#
#   bash scripts/windows-demo.sh [OUT]          (OUT defaults to build-windows/wine-demo)
#
# Installs the installer silently into a fresh Wine prefix, writes the demo site with the installed
# demo generator, serves it on loopback, puts the demo's settings file into C:\ and a harmless
# stand-in (built with the tests, never a real tunnel client) at C:\frpc.exe, then, under a
# virtual X server, opens through the client's window registry (siteclient-shots on the installed
# DLLs and plugins): the settings window and clicks its save button (questions answered OK), the
# tunnel window and clicks its save button, and the tunnel launcher, which starts C:\frpc.exe.
# OUT gets the pictures, the bytes of C:\servertemptv.txt and C:\frpc.ini before and after, and
# the stand-in's record of how it was started (report.txt; the files shown by cat -A: ^M$ ends a
# line with CR LF).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
BUILD=build-windows
OUT=$(realpath -m "${1:-$BUILD/wine-demo}")
PORT=6818
die() { echo "windows-demo: $*" >&2; exit 1; }

INSTALLER=$(ls "$BUILD"/siteclient-*-win64.exe 2>/dev/null | head -n 1)
[ -n "$INSTALLER" ] || die "no installer in $BUILD: run scripts/windows.sh first"
for f in demo/siteclient-shots.exe tests/siteclient-standin.exe; do
  [ -f "$BUILD/$f" ] || die "$BUILD/$f is missing: cmake --build $BUILD --target ${f##*/}"
done
command -v xvfb-run > /dev/null || die "xvfb-run is needed (apt-get install xvfb)"

rm -rf "$OUT"
mkdir -p "$OUT"
. scripts/wine-prefix.sh
# Code page 936, as on a Chinese Windows: Wine takes it from the locale it runs in.
wine() { env LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 wine "$@"; }
cleanup() {
  wine_prefix_remove
  if [ -n "${SERVER_PID:-}" ]; then kill "$SERVER_PID" 2> /dev/null || true; fi
}
trap cleanup EXIT

wine_prefix_make "$OUT/wineboot.log"
wine_prefix_install "$INSTALLER"

# The demo site, written by the installed generator.
wine "$INSTALLED/siteclient-demo-gen.exe" "$(winepath -w "$OUT/site")"
wineserver -w
[ -f "$OUT/site/siteclient.ini" ] || die "the demo generator wrote no site"

# Served on loopback only (demo/serve.py); port 6818 as the demo's catalogue says.
if (exec 3<> "/dev/tcp/127.0.0.1/$PORT") 2> /dev/null; then die "port $PORT on 127.0.0.1 is in use"; fi
python3 demo/serve.py "$OUT/site/www" --bind 127.0.0.1 --bind 127.0.0.2 --bind 127.0.0.3 \
  --port "$PORT" > "$OUT/serve.log" 2>&1 &
SERVER_PID=$!
until grep -q "on http://127.0.0.1:$PORT/" "$OUT/serve.log" 2> /dev/null; do
  kill -0 "$SERVER_PID" 2> /dev/null || { cat "$OUT/serve.log" >&2; die "the web server did not start"; }
  sleep 0.1
done

# Drive C as a user's: the demo's settings file, and the stand-in as the tunnel client.
cp "$OUT/site/drive_c/servertemptv.txt" "$DRIVE_C/servertemptv.txt"
cp "$BUILD/tests/siteclient-standin.exe" "$DRIVE_C/frpc.exe"
rm -f "$DRIVE_C/frpc.ini" "$DRIVE_C/frpc-standin.txt"
cp "$DRIVE_C/servertemptv.txt" "$OUT/servertemptv.before"
# Wine keeps the host's QT_ variables from Windows programs: the prefix's environment has them.
wine reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /d 'C:\Program Files\siteclient' /f > /dev/null
wine reg add 'HKCU\Environment' /v SITE_STANDIN_OUT /d 'C:\frpc-standin.txt' /f > /dev/null
wineserver -w

# The windows, on the Windows platform plugin under a virtual X server; the installed folder is
# the only source of Qt, its plugins and the run-time DLLs.
export WINEPATH="C:\\Program Files\\siteclient"
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 xvfb-run -a -s "-screen 0 1600x1000x24" \
  wine "$BUILD/demo/siteclient-shots.exe" --config "$(winepath -w "$OUT/site/siteclient.ini")" \
  --out "$(winepath -w "$OUT")" --yes music sys:Command1 sz:Command1 frpc \
  > "$OUT/shots.log" 2>&1 || true
wineserver -w

{
  echo "== siteclient-shots (its console lines are in code page 936)"
  iconv -f GBK -t UTF-8 "$OUT/shots.log" || cat "$OUT/shots.log"
  echo "== C:\\servertemptv.txt before"
  cat -A "$OUT/servertemptv.before"
  echo "== C:\\servertemptv.txt after the settings window saved"
  cat -A "$DRIVE_C/servertemptv.txt"
  echo "== C:\\frpc.ini after the tunnel window saved"
  if [ -f "$DRIVE_C/frpc.ini" ]; then cat -A "$DRIVE_C/frpc.ini"; else echo "(none)"; fi
  echo "== the stand-in C:\\frpc.exe, started by the launcher"
  if [ -f "$DRIVE_C/frpc-standin.txt" ]; then cat "$DRIVE_C/frpc-standin.txt"; else echo "(not started)"; fi
} > "$OUT/report.txt"
cp "$DRIVE_C/servertemptv.txt" "$OUT/servertemptv.after"
[ -f "$DRIVE_C/frpc.ini" ] && cp "$DRIVE_C/frpc.ini" "$OUT/frpc.ini"
[ -f "$DRIVE_C/frpc-standin.txt" ] && cp "$DRIVE_C/frpc-standin.txt" "$OUT/frpc-standin.txt"
cat "$OUT/report.txt"
[ -f "$DRIVE_C/frpc.ini" ] && [ -f "$DRIVE_C/frpc-standin.txt" ] || die "see $OUT/report.txt"
