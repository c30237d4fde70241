#!/bin/sh
# Runs a command where /etc/hosts names the host 测试主机, in a mount namespace of its own: the
# file is bound over /etc/hosts there only, and the machine's own stays as it is. Only root may;
# for anyone else the command runs as it is, without SITE_HOSTS_ADDRESS, and its case skips itself.
#   with-hosts.sh COMMAND...
# The name stands there in both its spellings, at two addresses, so that the answer tells which
# one reached the resolver: its DNS (IDN) form, which the wide call GetAddrInfoW hands on (under
# Wine as well as to a DNS server on Windows), at 127.0.0.9; its UTF-8 bytes, which an ANSI
# call handed on from UTF-8 text would bring, at 127.0.0.10.
if [ -z "$SITE_HOSTS_INSIDE" ]; then
    if [ "$(id -u)" = 0 ] && command -v unshare > /dev/null; then
        SITE_HOSTS_INSIDE=1 exec unshare -m --propagation private sh "$0" "$@"
    fi
    exec "$@"
fi
hosts=$(mktemp)
trap 'rm -f "$hosts"' EXIT
printf '127.0.0.1 localhost\n127.0.0.9 xn--tiq422dcjers9a\n127.0.0.10 测试主机\n' > "$hosts"
mount --bind "$hosts" /etc/hosts || exit 1
SITE_HOSTS_ADDRESS=127.0.0.9 "$@"
