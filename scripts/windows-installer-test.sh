#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine. After `bash scripts/windows.sh`:
#
#   bash scripts/windows-installer-test.sh [BUILD]       (BUILD defaults to build-windows)
#
# In a fresh Wine prefix: installs the installer silently; checks what Explorer, the Start menu
# and Apps & features show of it (the program's icon, version resource and manifest, one
# uninstall entry with its icon, name, version and publisher, one Start-menu entry pointing at
# the program); leaves what a user's machine holds (C:\servertemptv.txt, C:\frpc.ini,
# C:\frpc.exe, the remembered state, a secret stored by the installed client); installs again
# over it (an upgrade: still one uninstall entry and one Start-menu entry, the user's files
# untouched); uninstalls (the program's folder, its Start-menu entry and its uninstall entry are
# gone; the user's files and the secret are still there). Fails at the first thing that differs.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(realpath -m "${1:-$ROOT/build-windows}")
NAME="tessavane 云客户端"
die() { echo "windows-installer-test: $*" >&2; exit 1; }
step() { printf '[installer %s] %s\n' "$(date -u +%H:%M:%S)" "$*" >&2; }

INSTALLER=$(ls "$BUILD"/siteclient-*-win64.exe 2> /dev/null | head -n 1)
[ -n "$INSTALLER" ] || die "no installer in $BUILD: run scripts/windows.sh first"
VERSION=$(basename "$INSTALLER" | sed -E 's/^siteclient-(.*)-win64\.exe$/\1/')
for tool in wrestool icotool python3; do
  command -v "$tool" > /dev/null || die "$tool is needed (scripts/windows.sh installs it)"
done

. "$ROOT/scripts/wine-prefix.sh"
trap wine_prefix_remove EXIT
wine_prefix_make "$BUILD/installer-test-wineboot.log"

# What the registry of the prefix holds under the uninstall keys, both views: one line per
# entry, "key<TAB>DisplayName<TAB>DisplayIcon<TAB>DisplayVersion<TAB>Publisher". Read from the
# saved registry file, which Wine writes once its server has stopped.
uninstall_entries() {
  wineserver -w
  python3 - "$WINEPREFIX/system.reg" << 'EOF'
import re, sys
def text(v):
    # Wine writes a string value in C style with \xNNNN for characters beyond ASCII.
    return re.sub(r'\\x([0-9a-fA-F]{1,4})|\\(.)',
                  lambda m: chr(int(m.group(1), 16)) if m.group(1) else m.group(2), v)
entries, key = {}, None
for line in open(sys.argv[1], encoding='utf-8', errors='replace'):
    m = re.match(r'^\[(.*)\]', line)
    if m:
        key = m.group(1).replace('\\\\', '\\')
        key = key if re.search(r'\\CurrentVersion\\Uninstall\\[^\\]+$', key) else None
        if key:
            entries[key] = {}
        continue
    m = re.match(r'^"([^"]+)"="(.*)"$', line.rstrip('\n'))
    if key and m:
        entries[key][m.group(1)] = text(m.group(2))
for k, v in entries.items():
    print('\t'.join([k] + [v.get(n, '') for n in
                           ('DisplayName', 'DisplayIcon', 'DisplayVersion', 'Publisher')]))
EOF
}

# The entries of this program: checks there is exactly one and what Apps & features shows of it.
check_one_entry() {
  local ours
  ours=$(uninstall_entries | awk -F'\t' -v n="$NAME" '$2 == n')
  [ "$(printf '%s' "$ours" | grep -c .)" -eq 1 ] ||
    die "$1: not one uninstall entry \"$NAME\" but: $(uninstall_entries)"
  IFS=$'\t' read -r _ _ icon version publisher <<< "$ours"
  [ "$icon" = 'C:\Program Files\siteclient\siteclient.exe' ] || die "$1: the entry's icon is \"$icon\""
  [ "$version" = "$VERSION" ] || die "$1: the entry's version is \"$version\", not $VERSION"
  [ "$publisher" = tessavane ] || die "$1: the entry's publisher is \"$publisher\""
}

# The Start-menu entries for the program and its uninstaller, wherever the installer put them.
links() { find "$DRIVE_C" -iname "$1" -path '*Start Menu*' | sort; }
check_one_link() {
  local found
  found=$(links "$NAME.lnk")
  [ "$(printf '%s' "$found" | grep -c .)" -eq 1 ] || die "$1: not one Start-menu entry \"$NAME\": $found"
  # A shortcut shows its target's icon: it must lead to the program.
  LC_ALL=C grep -aq 'siteclient\.exe' "$found" || die "$1: the Start-menu entry does not lead to siteclient.exe"
  [ "$(links Uninstall.lnk | grep -c .)" -eq 1 ] || die "$1: not one uninstall shortcut: $(links Uninstall.lnk)"
}

# The program as Explorer and Windows' loader read it: its icon, version resource and manifest.
# (wrestool answers 0 also where it found nothing: what it wrote is checked instead.)
check_program_resources() {
  local exe=$1 tmp
  tmp=$(mktemp -d "$WINE_HOME/res.XXXXXX")
  wrestool -x --type=14 "$exe" -o "$tmp/icon.ico" 2> /dev/null || true
  [ -s "$tmp/icon.ico" ] || die "siteclient.exe has no icon"
  local sizes
  sizes=$(icotool -l "$tmp/icon.ico" | sed -E 's/.*--width=([0-9]+).*/\1/' | sort -n | uniq | tr '\n' ' ')
  for s in 16 32 48 256; do
    [[ " $sizes" == *" $s "* ]] || die "siteclient.exe's icon has no $s-pixel picture (it has: $sizes)"
  done
  wrestool -x --raw --type=24 --name=1 "$exe" > "$tmp/manifest.xml" 2> /dev/null || true
  [ -s "$tmp/manifest.xml" ] || die "siteclient.exe has no application manifest"
  grep -q '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' "$tmp/manifest.xml" ||
    die "the manifest does not ask to run as the invoker"
  grep -q '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' "$tmp/manifest.xml" ||
    die "the manifest does not name Windows 10/11 as supported"
  wrestool -x --raw --type=16 "$exe" > "$tmp/version.bin" 2> /dev/null || true
  [ -s "$tmp/version.bin" ] || die "siteclient.exe has no version resource"
  python3 - "$tmp/version.bin" "$NAME" "$VERSION" << 'EOF' || die "the version resource differs"
import re, sys
data = open(sys.argv[1], 'rb').read().decode('utf-16le', errors='replace')
want = {'ProductName': sys.argv[2], 'FileDescription': sys.argv[2],
        'ProductVersion': sys.argv[3], 'CompanyName': 'tessavane'}
for key, value in want.items():
    m = re.search(key + '\0+([^\0]*)\0', data)
    if not m or m.group(1) != value:
        sys.exit(f"{key}: {m.group(1) if m else 'missing'!r}, not {value!r}")
EOF
}

# --- the first install
step "installing $(basename "$INSTALLER")"
wine_prefix_install "$INSTALLER"
check_program_resources "$INSTALLED/siteclient.exe"
check_one_entry "after installing"
check_one_link "after installing"

# --- what a user's machine holds by then
step "leaving the user's files and a stored secret"
# %LOCALAPPDATA% of the prefix's user (Wine names that user after the Unix one).
LOCAL_APPDATA=$(find "$DRIVE_C/users" -mindepth 3 -maxdepth 3 -path '*/AppData/Local' ! -path '*/Public/*' |
                head -n 1)
[ -n "$LOCAL_APPDATA" ] || die "the prefix has no user's AppData\\Local"
USER_DATA="$LOCAL_APPDATA/siteclient"
mkdir -p "$USER_DATA"
printf '127.0.0.1|127.0.0.1:6818|127.0.0.1:6818|demo|127.0.0.1|http://127.0.0.1:6818|127.0.0.1\r\n' \
  > "$DRIVE_C/servertemptv.txt"
printf '[common]\r\nserver_addr =127.0.0.1\r\n' > "$DRIVE_C/frpc.ini"
printf 'MZ stand-in for the tunnel client\n' > "$DRIVE_C/frpc.exe"
printf '[players]\nrepeat=true\n' > "$USER_DATA/siteclient-state.ini"
printf 'installer-test-secret\n' | wine "$INSTALLED/siteclient.exe" --set-secret DatabasePassword \
  > "$WINE_HOME/set-secret.log" 2>&1 || { cat "$WINE_HOME/set-secret.log" >&2; die "--set-secret failed"; }
wineserver -w
KEPT=("$DRIVE_C/servertemptv.txt" "$DRIVE_C/frpc.ini" "$DRIVE_C/frpc.exe" "$USER_DATA/siteclient-state.ini")
sha256sum "${KEPT[@]}" > "$WINE_HOME/kept.sha256"
# Wine's Credential Manager keeps each credential as a key of the user's registry.
secret_stored() {
  wineserver -w
  grep -aq '^\[Software\\\\Wine\\\\Credential Manager\\\\Generic: siteclient/DatabasePassword\]' \
    "$WINEPREFIX/user.reg"
}
secret_stored || die "the stored secret is not in Wine's Credential Manager: $(grep -a 'Credential Manager' "$WINEPREFIX/user.reg")"

# --- an upgrade: the same installer again over the installed program
step "installing again over it"
wine_prefix_install "$INSTALLER"
check_one_entry "after installing again"
check_one_link "after installing again"
sha256sum --quiet -c "$WINE_HOME/kept.sha256" || die "installing again changed the user's files"

# --- uninstalling, as Apps & features does: the entry's uninstall command, silently
step "uninstalling"
wine "$INSTALLED/Uninstall.exe" /S
wineserver -w
[ ! -e "$INSTALLED" ] || die "Program Files\\siteclient is still there: $(ls -A "$INSTALLED")"
[ -z "$(links "$NAME.lnk")" ] || die "the Start-menu entry is still there"
[ -z "$(links Uninstall.lnk)" ] || die "the uninstall shortcut is still there"
[ -z "$(uninstall_entries | awk -F'\t' -v n="$NAME" '$2 == n')" ] || die "the uninstall entry is still there"
sha256sum --quiet -c "$WINE_HOME/kept.sha256" || die "uninstalling changed or removed the user's files"
secret_stored || die "uninstalling removed the stored secret"
step "install, install again and uninstall behaved"
