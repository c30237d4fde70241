#!/usr/bin/env bash
# Builds the Debian package into the build folder (cpack -G DEB).
#
#   bash scripts/package.sh            build the package
#   bash scripts/package.sh --check    and check it: lintian without errors, the desktop entry and
#                                      the AppStream metainfo validate, and the package installs
#                                      into a scratch root (dpkg -x) whose siteclient --version runs
#
# SITECLIENT_BUILD_DIR chooses another build folder (default: build).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
BUILD_DIR="${SITECLIENT_BUILD_DIR:-build}"
check=0
case "${1:-}" in
    --check) check=1 ;;
    "") ;;
    *) echo "usage: bash scripts/package.sh [--check]" >&2; exit 2 ;;
esac

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR"
(cd "$BUILD_DIR" && rm -f siteclient_*.deb && cpack -G DEB)
deb=$(ls "$BUILD_DIR"/siteclient_*.deb)
echo "package.sh: $deb"
[ "$check" -eq 1 ] || exit 0

# lintian: warnings are shown, errors fail.
lintian --tag-display-limit 0 --fail-on error "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root"/usr/share/applications/*.desktop
for size in 16 22 24 32 48 64 128 256; do
    test -s "$root/usr/share/icons/hicolor/${size}x${size}/apps/siteclient.png"
done
test -s "$root/usr/share/icons/hicolor/scalable/apps/siteclient.svg"
test -x "$root/usr/bin/siteclient-demo-gen"

version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/siteclient" --version)
expected="siteclient $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")"
if [ "$version" != "$expected" ]; then
    echo "package.sh: the installed client says \"$version\", expected \"$expected\"" >&2
    exit 1
fi
echo "package.sh: $deb checked: lintian, metainfo, desktop entry, icons; installed: $version"
