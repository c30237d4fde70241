#!/usr/bin/env bash
# The Windows build, made on Debian: installs the MinGW-w64 cross tools, cross-builds Qt for
# Windows once from Debian's own qtbase source into a cache outside the checkout, and Qt Multimedia
# (with its Windows Media Foundation back end) against it into a cache of its own, then builds the
# client, its media module and the demo generator for Windows and makes the installer
# build-windows/siteclient-VERSION-win64.exe (NSIS, through CPack).
#
#   scripts/windows.sh [--qt DIR] [--qt-only] [--check] [--archive DIR] [--skip-without-qt]
#
#   --qt DIR    use a Qt for Windows that is already built (DIR holds bin/, lib/cmake/Qt6/ ...);
#               Qt Multimedia is still built here, against DIR, into a cache of its own
#   --qt-only   stop once the Qt caches are complete (prints the qtbase folder)
#   --check     also build the Windows tests, test the installer under Wine (install, install
#               again, uninstall: scripts/windows-installer-test.sh), install it silently into a
#               fresh Wine prefix and run the tests there against the installed DLLs and plugins;
#               fails when any test fails
#   --archive DIR  once the Qt caches are complete, write each as DIR/NAME.tar.xz, NAME being the
#               cache's folder name (the form the archive folder below expects)
#   --skip-without-qt  build no Qt: where a cache is neither complete nor in an archive, say so in
#               one line and stop with success (continuous integration uses this)
#
# The Qt cache is ${XDG_CACHE_HOME:-$HOME/.cache}/siteclient/qt-6.4.2-mingw-HASH, HASH being the
# hash of the Qt part of this script, the toolchain file and the versions of the packages it is
# made from. It counts as complete only once its stamp file "complete" exists (written last);
# a stopped build carries on where it stopped when the script is run again.
# Qt Multimedia's cache is .../siteclient/qtmultimedia-6.4.2-mingw-HASH, HASH covering the
# multimedia part of this script, the toolchain file, the package versions and the Qt it is built
# against; it has a "complete" stamp of its own.
# Where a cache is not complete, an archive of it is looked for first: NAME.tar.xz (NAME being the
# cache's folder name) in $SITECLIENT_QT_ARCHIVES, by default ../shared/windows-qt beside the
# checkout; one whose name matches is unpacked into the cache root instead of building.
# Long steps run under nice; JOBS (default: the number of cores) sets the build's parallelism.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
SELF="$ROOT/scripts/windows.sh"
TOOLCHAIN="$ROOT/cmake/mingw-w64.cmake"
CACHE_ROOT="${XDG_CACHE_HOME:-$HOME/.cache}/siteclient"
JOBS="${JOBS:-$(nproc)}"
QT_ARCHIVES="${SITECLIENT_QT_ARCHIVES:-$ROOT/../shared/windows-qt}"

QT_GIVEN=""
QT_ONLY=0
CHECK=0
ARCHIVE_TO=""
SKIP_WITHOUT_QT=0
while [ $# -gt 0 ]; do
  case "$1" in
    --qt) [ $# -ge 2 ] || { echo "--qt needs a folder" >&2; exit 2; }; QT_GIVEN=$(cd "$2" && pwd); shift 2 ;;
    --qt-only) QT_ONLY=1; shift ;;
    --check) CHECK=1; shift ;;
    --archive) [ $# -ge 2 ] || { echo "--archive needs a folder" >&2; exit 2; }
               mkdir -p "$2"; ARCHIVE_TO=$(cd "$2" && pwd); shift 2 ;;
    --skip-without-qt) SKIP_WITHOUT_QT=1; shift ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$SELF"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done

log() { printf '[windows %s] %s\n' "$(date -u +%H:%M:%S)" "$*" >&2; }
die() { log "error: $*"; exit 1; }

# ---------------------------------------------------------------------------------------------
# Tools
TOOL_PACKAGES=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools
  wine64 wine nsis tcl xvfb xauth
  build-essential cmake ninja-build dpkg-dev xz-utils patch
  librsvg2-bin icoutils
  qt6-base-dev qt6-base-dev-tools
  qt6-shader-baker qt6-shadertools-dev
)

install_tools() {
  local missing=() p
  for p in "${TOOL_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ "${#missing[@]}" -eq 0 ] && return
  local SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# ---------------------------------------------------------------------------------------------
# Debian source packages through a private sources list and lists folder: the machine's own apt
# set-up is read (to find its Debian mirror) but never changed.
CODENAME=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
APT_PRIV="$CACHE_ROOT/apt-src"
APT_OPTS=(
  -o "Dir::Etc::SourceList=$APT_PRIV/sources.list"
  -o "Dir::Etc::SourceParts=$APT_PRIV/sources.list.d"
  -o "Dir::State::Lists=$APT_PRIV/lists"
  -o "Dir::Cache=$APT_PRIV/cache"
)

# The first enabled "deb" source of the machine that serves the release itself (not -security,
# not -updates), in either the one-line or the deb822 format.
debian_mirror() {
  local files=() f
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && files+=("$f"); done
  if [ "${#files[@]}" -gt 0 ]; then
    awk -v rel="$CODENAME" '
      $1 == "deb" || $1 == "deb-src" {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if ($(i + 1) == rel) { print $i; exit }
      }' "${files[@]}" | head -n1 | grep . && return
  fi
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v rel="$CODENAME" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && (" " suites " ") ~ (" " rel " ")) {
          split(uris, u, " "); print u[1]; found = 1; exit
        }
        types = ""; uris = ""; suites = ""; enabled = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      tolower($1) == "types:"   { $1 = ""; types = $0 }
      tolower($1) == "uris:"    { $1 = ""; uris = $0 }
      tolower($1) == "suites:"  { $1 = ""; suites = $0 }
      tolower($1) == "enabled:" { enabled = tolower($2) }
      END { if (!found) flush() }' "$f" | sed 's/^ *//' | head -n1 | grep . && return
  done
  return 1
}

private_apt_update() {
  mkdir -p "$APT_PRIV/sources.list.d" "$APT_PRIV/lists/partial" "$APT_PRIV/cache/archives/partial"
  local mirror signed=""
  mirror=$(debian_mirror) || die "no Debian mirror for $CODENAME found in the machine's apt sources"
  [ -f /usr/share/keyrings/debian-archive-keyring.gpg ] &&
    signed="[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] "
  printf 'deb-src %s%s %s main\n' "$signed" "$mirror" "$CODENAME" > "$APT_PRIV/sources.list"
  if ! apt-get "${APT_OPTS[@]}" update -qq; then
    ls "$APT_PRIV/lists/"*Sources* >/dev/null 2>&1 || die "apt-get update of the source lists failed"
    log "apt-get update of the source lists failed; using the lists fetched before"
  fi
}

src_version() {  # the newest version of a source package in the private lists
  apt-cache "${APT_OPTS[@]}" showsrc "$1" 2>/dev/null | awk '/^Version:/ { print $2 }' |
    sort -V | tail -n1
}

pkg_version() { dpkg-query -W -f='${Version}' "$1"; }

# >>> qt part: everything from here to the closing mark goes into the cache's hash
QT_VERSION=6.4.2
QT_TARGETS=(Core Gui Widgets Sql Network Test
            QWindowsIntegrationPlugin QWindowsVistaStylePlugin QOffscreenIntegrationPlugin
            QODBCDriverPlugin QSQLiteDriverPlugin)
QT_CONFIGURE=(
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_opengl=OFF -DFEATURE_dbus=OFF -DFEATURE_tabletevent=OFF
  -DFEATURE_sql_odbc=ON -DFEATURE_sql_sqlite=ON -DFEATURE_system_sqlite=OFF
  -DFEATURE_sql_mysql=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_ibase=OFF -DFEATURE_sql_oci=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_printsupport=OFF -DFEATURE_direct2d=OFF
)

# Fetches and unpacks qtbase and sqlite3, makes the SQLite amalgamation and applies the three
# fixes Debian's source needs for this build; the result lands in $1 only once it is whole.
prepare_qt_source() {
  local dest=$1 work="$1.work"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get "${APT_OPTS[@]}" source --download-only \
      "qt6-base=$QT_SRC_VERSION" "sqlite3=$SQLITE_SRC_VERSION")
  log "unpacking the sources"
  dpkg-source -x "$work"/qt6-base_*.dsc "$work/qtbase" > "$work/unpack.log"
  dpkg-source -x "$work"/sqlite3_*.dsc "$work/sqlite3" >> "$work/unpack.log"

  log "making the SQLite amalgamation"
  mkdir -p "$work/sqlite-build"
  (cd "$work/sqlite-build" && ../sqlite3/configure > configure.log 2>&1 &&
     nice -n 19 make sqlite3.c > make.log 2>&1) || die "SQLite amalgamation failed: $work/sqlite-build"
  mkdir -p "$work/qtbase/src/3rdparty/sqlite"
  cp "$work/sqlite-build/sqlite3.c" "$work/sqlite-build/sqlite3.h" \
     "$work/sqlite3/src/sqlite3ext.h" "$work/qtbase/src/3rdparty/sqlite/"

  # Without OpenGL the Windows platform plugin still uses OpenGL types in isSoftwareGl().
  local f="$work/qtbase/src/plugins/platforms/windows/qwindowswindow.cpp" line
  line=$(awk '/isSoftwareGl\(\)/ { f = 1 } f && /^#if QT_CONFIG\(dynamicgl\)$/ { print NR; exit }' "$f")
  [ -n "$line" ] || die "the dynamicgl line in isSoftwareGl() was not found in $f"
  sed -i "${line}s/.*/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/" "$f"
  # The tablet support's wintab.h is not in Debian's source: FEATURE_tabletevent=OFF above.
  # Gui has the DirectWrite font database only with Direct2D; the plugin asks for DirectWrite alone.
  f="$work/qtbase/src/plugins/platforms/windows/qwindowsintegration.cpp"
  [ "$(grep -c '^#if QT_CONFIG(directwrite3)$' "$f")" -eq 2 ] ||
    die "the two directwrite3 lines were not found in $f"
  sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$f"

  mv "$work/qtbase" "$dest"
  rm -rf "$work"
}

build_qt() {
  local dir=$1
  local src="$dir/qtbase" build="$dir/build" prefix="$dir/qt"
  [ -f "$src/.prepared" ] || { rm -rf "$src"; prepare_qt_source "$src"; touch "$src/.prepared"; }
  if [ ! -f "$build/.configured" ]; then
    rm -rf "$build"
    log "configuring qtbase $QT_VERSION for x86_64-w64-mingw32"
    nice -n 19 cmake -G Ninja -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
      -DCMAKE_INSTALL_PREFIX="$prefix" "${QT_CONFIGURE[@]}" > "$dir/configure.log" 2>&1 ||
      die "configuring Qt failed: $dir/configure.log"
    touch "$build/.configured"
  fi
  log "building ${QT_TARGETS[*]} (-j$JOBS)"
  nice -n 19 cmake --build "$build" --parallel "$JOBS" --target "${QT_TARGETS[@]}"
  log "building the rest of qtbase's default targets (installing wants them all)"
  nice -n 19 cmake --build "$build" --parallel "$JOBS"
  log "installing into $prefix"
  cmake --install "$build" > "$dir/install.log"
  date -u +%FT%TZ > "$dir/complete"
}
# <<< qt part

qt_cache_dir() {
  local versions hash
  versions="qt6-base-src=$QT_SRC_VERSION sqlite3-src=$SQLITE_SRC_VERSION"
  versions+=" qt6-base-dev=$(pkg_version qt6-base-dev)"
  versions+=" g++-mingw-w64-x86-64-posix=$(pkg_version g++-mingw-w64-x86-64-posix)"
  versions+=" mingw-w64-common=$(pkg_version mingw-w64-common)"
  hash=$( { sed -n '/^# >>> qt part/,/^# <<< qt part/p' "$SELF"; cat "$TOOLCHAIN"; echo "$versions"; } |
          sha256sum | cut -c1-12)
  echo "$CACHE_ROOT/qt-$QT_VERSION-mingw-$hash"
}

# >>> multimedia part: everything from here to the closing mark goes into its cache's hash
MM_TARGETS=(Multimedia MultimediaWidgets QWindowsMediaPlugin)
# The shaders are baked by the host's qsb; Qt's build functions for them come from the host's
# ShaderTools package, as no part of ShaderTools goes into the Windows build.
# FindWMF asks for Mf, Mfplat ... by those names; MinGW-w64's libraries are all lower case.
MINGW_LIB=/usr/x86_64-w64-mingw32/lib
MM_CONFIGURE=(
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQt6ShaderTools_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6ShaderTools
  -DCMAKE_BUILD_TYPE=Release -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  -DFEATURE_spatialaudio=OFF -DFEATURE_wmf=ON
  -DWMF_MF_LIBRARY=$MINGW_LIB/libmf.a -DWMF_MFUUID_LIBRARY=$MINGW_LIB/libmfuuid.a
  -DWMF_MFPLAT_LIBRARY=$MINGW_LIB/libmfplat.a -DWMF_MFCORE_LIBRARY=$MINGW_LIB/libmfcore.a
  -DWMF_PROPSYS_LIBRARY=$MINGW_LIB/libpropsys.a
)

# Builds Qt Multimedia against the Qt for Windows in $2 and installs it into $1/qt.
build_multimedia() {
  local dir=$1 qt=$2
  local src="$dir/qtmultimedia" build="$dir/build" prefix="$dir/qt"
  if [ ! -f "$src/.prepared" ]; then
    rm -rf "$src" "$src.work" && mkdir -p "$src.work"
    (cd "$src.work" && apt-get "${APT_OPTS[@]}" source --download-only \
        "qt6-multimedia=$MM_SRC_VERSION")
    dpkg-source -x "$src.work"/qt6-multimedia_*.dsc "$src.work/qtmultimedia" > "$src.work/unpack.log"
    # The Windows code includes Mferror.h, InitGuid.h, QUrl.h ...; MinGW-w64's and Qt's headers
    # are lower case, and this file system minds the case.
    local f h lower
    while IFS= read -r f; do
      for h in $(grep -oE '#[[:space:]]*include[[:space:]]*[<"][^>"]*[A-Z][^>"]*\.h[>"]' "$f" |
                 sed -E 's/.*[<"]([^>"]*)[>"]/\1/' | sort -u); do
        lower=$(printf '%s' "$h" | tr 'A-Z' 'a-z')
        if [ ! -f "/usr/x86_64-w64-mingw32/include/$h" ] &&
           { [ -f "/usr/x86_64-w64-mingw32/include/$lower" ] ||
             [ -f "$qt/include/QtCore/$lower" ]; }; then
          sed -i -E "s@(#[[:space:]]*include[[:space:]]*[<\"])$h([>\"])@\\1$lower\\2@" "$f"
        fi
      done
    done < <(find "$src.work/qtmultimedia/src/multimedia/windows" \
                  "$src.work/qtmultimedia/src/plugins/multimedia/windows" -name '*.cpp' -o -name '*.h')
    # The camera's image capture saves through Qt Concurrent, which the qtbase here leaves out:
    # it saves in place instead.
    f="$src.work/qtmultimedia/src/plugins/multimedia/windows/mediacapture/qwindowsimagecapture.cpp"
    grep -q '^#include <QtConcurrent/qtconcurrentrun.h>$' "$f" &&
      grep -q '(void)QtConcurrent::run(&QWindowsImageCapture::saveImage, this,$' "$f" ||
      die "the Qt Concurrent lines were not found in $f"
    sed -i -e '/^#include <QtConcurrent\/qtconcurrentrun.h>$/d' \
      -e 's/(void)QtConcurrent::run(&QWindowsImageCapture::saveImage, this,$/saveImage(/' "$f"
    mv "$src.work/qtmultimedia" "$src" && rm -rf "$src.work"
    touch "$src/.prepared"
  fi
  if [ ! -f "$build/.configured" ]; then
    rm -rf "$build"
    log "configuring qtmultimedia $QT_VERSION for x86_64-w64-mingw32"
    nice -n 19 cmake -G Ninja -S "$src" -B "$build" \
      -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
      -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TOOLCHAIN" \
      -DCMAKE_INSTALL_PREFIX="$prefix" "${MM_CONFIGURE[@]}" > "$dir/configure.log" 2>&1 ||
      die "configuring Qt Multimedia failed: $dir/configure.log"
    grep -Eq 'Windows Media Foundation \.+ yes' "$build/config.summary" ||
      die "Qt Multimedia was configured without Windows Media Foundation: $dir/configure.log"
    touch "$build/.configured"
  fi
  log "building ${MM_TARGETS[*]} and the rest of qtmultimedia's default targets (-j$JOBS)"
  nice -n 19 cmake --build "$build" --parallel "$JOBS" --target "${MM_TARGETS[@]}"
  nice -n 19 cmake --build "$build" --parallel "$JOBS"
  log "installing into $prefix"
  cmake --install "$build" > "$dir/install.log"
  date -u +%FT%TZ > "$dir/complete"
}
# <<< multimedia part

# skip REASON: with --skip-without-qt, the one line saying why the Windows build and check did not
# run, and a successful end.
skip() {
  echo "windows: the Windows build and check were skipped: $*"
  exit 0
}

# unpack_archive DIR: unpacks $QT_ARCHIVES/NAME.tar.xz (NAME: DIR's folder name) into the cache
# root when there is one; the cache counts only when the archive held its "complete" stamp.
unpack_archive() {
  local dir=$1 name archive tmp
  name=$(basename "$dir")
  archive="$QT_ARCHIVES/$name.tar.xz"
  [ -f "$archive" ] || return 1
  log "unpacking $archive"
  tmp=$(mktemp -d "$dir/.unpack.XXXXXX")
  if ! tar -xJf "$archive" -C "$tmp" || [ ! -f "$tmp/$name/complete" ] || [ ! -d "$tmp/$name/qt" ]; then
    rm -rf "$tmp"
    log "$archive does not hold a complete $name"
    return 1
  fi
  rm -rf "$dir/qt" "$dir/complete"
  mv "$tmp/$name/qt" "$dir/qt"
  mv "$tmp/$name/complete" "$dir/complete"
  rm -rf "$tmp"
}

# build_once DIR WHAT COMMAND...: makes the cache DIR unless it is complete (its stamp "complete"
# is written last): from an archive of it where there is one, else by running COMMAND (a stopped
# build carries on), unless --skip-without-qt. Locked, so that two runs never make the same cache
# at once.
build_once() {
  local dir=$1 what=$2 lock
  shift 2
  if [ -f "$dir/complete" ]; then
    log "$what: $dir/qt (cached)"
    return
  fi
  mkdir -p "$dir"
  exec {lock}> "$dir/.lock"
  flock -n "$lock" || die "another run is making $dir"
  if unpack_archive "$dir"; then
    log "$what: $dir/qt (from the archive)"
    return
  fi
  [ "$SKIP_WITHOUT_QT" -eq 0 ] ||
    skip "no complete $what in $CACHE_ROOT and no archive $(basename "$dir").tar.xz in $QT_ARCHIVES"
  log "$what: building into $dir"
  "$@"
  log "$what: $dir/qt (complete)"
}

# archive_cache DIR: DIR (a complete cache) as $ARCHIVE_TO/NAME.tar.xz, holding NAME/qt and
# NAME/complete; written beside and renamed, so that a stopped run leaves no partial archive.
archive_cache() {
  local name
  name=$(basename "$1")
  log "archiving $name into $ARCHIVE_TO"
  XZ_OPT="-T$JOBS" nice -n 19 tar -C "$CACHE_ROOT" --sort=name --owner=0 --group=0 --numeric-owner \
    -cJf "$ARCHIVE_TO/.$name.tar.xz.part" "$name/qt" "$name/complete"
  mv "$ARCHIVE_TO/.$name.tar.xz.part" "$ARCHIVE_TO/$name.tar.xz"
}

# Qt Multimedia for the Qt for Windows in $QT_PREFIX, built once; sets MM_PREFIX.
ensure_multimedia() {
  MM_SRC_VERSION=$(src_version qt6-multimedia)
  case "$MM_SRC_VERSION" in
    "$QT_VERSION"*) ;;
    *) die "the qt6-multimedia source is ${MM_SRC_VERSION:-missing}, not $QT_VERSION" ;;
  esac
  local versions hash dir
  versions="qt6-multimedia-src=$MM_SRC_VERSION"
  versions+=" qt6-shadertools-dev=$(pkg_version qt6-shadertools-dev)"
  versions+=" qt6-shader-baker=$(pkg_version qt6-shader-baker)"
  versions+=" g++-mingw-w64-x86-64-posix=$(pkg_version g++-mingw-w64-x86-64-posix)"
  versions+=" mingw-w64-common=$(pkg_version mingw-w64-common)"
  # The Qt it is built against: its folder and, for the cache, the time it was completed.
  versions+=" qt=$QT_PREFIX $(cat "$QT_PREFIX/../complete" 2>/dev/null || true)"
  hash=$( { sed -n '/^# >>> multimedia part/,/^# <<< multimedia part/p' "$SELF"; cat "$TOOLCHAIN"
            echo "$versions"; } | sha256sum | cut -c1-12)
  dir="$CACHE_ROOT/qtmultimedia-$QT_VERSION-mingw-$hash"
  MM_PREFIX="$dir/qt"
  build_once "$dir" "Qt Multimedia for Windows" build_multimedia "$dir" "$QT_PREFIX"
}

# ---------------------------------------------------------------------------------------------
# Without any Qt for Windows at hand, a run that builds none stops before installing anything.
if [ "$SKIP_WITHOUT_QT" -eq 1 ] && [ -z "$QT_GIVEN" ]; then
  compgen -G "$CACHE_ROOT/qt-$QT_VERSION-mingw-*/complete" > /dev/null ||
    compgen -G "$QT_ARCHIVES/qt-$QT_VERSION-mingw-*.tar.xz" > /dev/null ||
    skip "no Qt for Windows cache in $CACHE_ROOT and no archive of one in $QT_ARCHIVES"
fi
install_tools

private_apt_update
if [ -n "$QT_GIVEN" ]; then
  QT_PREFIX="$QT_GIVEN"
  [ -f "$QT_PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" ] || die "$QT_PREFIX is not a Qt for Windows"
else
  # The host tools are Debian's Qt, so the Windows Qt is made from the very same version.
  QT_SRC_VERSION=$(pkg_version qt6-base-dev)
  case "$QT_SRC_VERSION" in "$QT_VERSION"*) ;; *) die "host Qt is $QT_SRC_VERSION, not $QT_VERSION" ;; esac
  SQLITE_SRC_VERSION=$(src_version sqlite3)
  [ -n "$SQLITE_SRC_VERSION" ] || die "no sqlite3 source package in the lists"
  QT_CACHE=$(qt_cache_dir)
  QT_PREFIX="$QT_CACHE/qt"
  build_once "$QT_CACHE" "Qt for Windows" build_qt "$QT_CACHE"
fi

ensure_multimedia

if [ -n "$ARCHIVE_TO" ]; then
  [ -n "$QT_GIVEN" ] || archive_cache "$QT_CACHE"
  archive_cache "$(dirname "$MM_PREFIX")"
fi

if [ "$QT_ONLY" -eq 1 ]; then
  echo "$QT_PREFIX"
  exit 0
fi

# ---------------------------------------------------------------------------------------------
# The client, built for Windows with that Qt; the tests only for a check.
BUILD="$ROOT/build-windows"
log "configuring the client for Windows in $BUILD"
mkdir -p "$BUILD"
nice -n 19 cmake -G Ninja -S "$ROOT" -B "$BUILD" \
  -DCMAKE_TOOLCHAIN_FILE="$QT_PREFIX/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DQT_ADDITIONAL_PACKAGES_PREFIX_PATH="$MM_PREFIX" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING="$([ "$CHECK" -eq 1 ] && echo ON || echo OFF)" \
  -DSITECLIENT_BENCH=OFF -DCMAKE_CROSSCOMPILING_EMULATOR=wine > "$BUILD/configure.log" 2>&1 ||
  { cat "$BUILD/configure.log" >&2; die "configuring the client failed"; }
log "building the client for Windows"
nice -n 19 cmake --build "$BUILD" --parallel "$JOBS"

log "making the installer"
rm -f "$BUILD"/siteclient-*-win64.exe
(cd "$BUILD" && nice -n 19 cpack -G NSIS > cpack.log 2>&1) ||
  { tail -n 40 "$BUILD/cpack.log" >&2; die "cpack failed: $BUILD/cpack.log"; }
INSTALLER=$(ls "$BUILD"/siteclient-*-win64.exe)
log "installer: $INSTALLER ($(du -h "$INSTALLER" | cut -f1))"

[ "$CHECK" -eq 1 ] || exit 0

# ---------------------------------------------------------------------------------------------
# The check: the installer as a user meets it (install, upgrade, uninstall) in a prefix of its
# own; then a fresh Wine prefix in a temporary folder, the installer run silently, the tests run
# there with the installed folder as the only source of Qt, its plugins and the run-time DLLs.
log "the installer under Wine: install, install again, uninstall"
bash "$ROOT/scripts/windows-installer-test.sh" "$BUILD" || die "the installer test failed"

. "$ROOT/scripts/wine-prefix.sh"
trap wine_prefix_remove EXIT
log "making a Wine prefix"
wine_prefix_make "$BUILD/wineboot.log"
log "installing $(basename "$INSTALLER") silently into $WINEPREFIX"
wine_prefix_install "$INSTALLER"
# Every file the packaging rules install (cmake/WindowsPackaging.cmake lists them in the build).
while IFS= read -r f; do
  [ -z "$f" ] || [ -f "$INSTALLED/$f" ] || die "the installer did not install $f"
done < "$BUILD/windows/installed-files.txt"
LINK=$(find "$DRIVE_C" -name 'tessavane 云客户端.lnk' -print -quit)
[ -n "$LINK" ] || die "the installer made no Start-menu entry \"tessavane 云客户端\""
log "installed; Start-menu entry: ${LINK#"$DRIVE_C/"}"

# Qt Test is no part of the installer: it alone comes from a folder of its own.
mkdir -p "$BUILD/test-dlls"
cp "$QT_PREFIX/bin/Qt6Test.dll" "$BUILD/test-dlls/"
export WINEPATH="C:\\Program Files\\siteclient;$(winepath -w "$BUILD/test-dlls")"
# Wine keeps the host's QT_ variables from Windows programs; the prefix's own environment has them.
wine reg add 'HKCU\Environment' /v QT_QPA_PLATFORM /d offscreen /f > /dev/null
wine reg add 'HKCU\Environment' /v QT_PLUGIN_PATH /d 'C:\Program Files\siteclient' /f > /dev/null
wineserver -w
log "running the Windows tests under Wine"
# Under a virtual X server: Wine makes no window (the WebBrowser control's) without a display.
(cd "$BUILD" && xvfb-run -a ctest --output-on-failure --timeout 300 -j1) || die "Windows tests failed"
log "the Windows tests passed"
