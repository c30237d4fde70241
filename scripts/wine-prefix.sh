# A fresh Wine prefix in a temporary folder, and the client's installer run silently in it.
# Sourced by the scripts that run the Windows build under Wine (windows.sh, windows-demo.sh,
# windows-installer-test.sh); it defines functions only.
#
#   wine_prefix_make LOG      makes the prefix; sets WINE_HOME (the temporary folder, removed by
#                             wine_prefix_remove), WINEPREFIX and DRIVE_C; wineboot's output to LOG
#   wine_prefix_install EXE   runs the installer EXE silently (/S) and waits for it; sets INSTALLED
#   wine_prefix_remove        stops the prefix's Wine server and removes WINE_HOME
#
# The functions stop the calling script through its own `die`.

wine_prefix_make() {
  local log=$1
  WINE_HOME=$(mktemp -d "${TMPDIR:-/tmp}/siteclient-wine.XXXXXX")
  export WINEPREFIX="$WINE_HOME/prefix" WINEDEBUG="${WINEDEBUG:--all}" WINEARCH=win64
  # No Mono or Gecko installers: nothing here uses .NET, and Wine's HTML engine needs Wine Gecko,
  # which Debian does not package and which is never downloaded. The WebBrowser control still
  # sends its requests; with mshtml off no Gecko installer is started.
  export WINEDLLOVERRIDES="mscoree=;mshtml="
  DRIVE_C="$WINEPREFIX/drive_c"
  wineboot -i > "$log" 2>&1 || { cat "$log" >&2; die "wineboot failed"; }
  wineserver -w
}

wine_prefix_install() {
  wine "$1" /S
  wineserver -w
  INSTALLED="$DRIVE_C/Program Files/siteclient"
  [ -f "$INSTALLED/siteclient.exe" ] || die "$(basename "$1") did not install siteclient.exe"
}

wine_prefix_remove() {
  [ -n "${WINE_HOME:-}" ] || return 0
  wineserver -k 2> /dev/null || true
  rm -rf "$WINE_HOME"
  WINE_HOME=""
}
