#!/bin/sh
# Stands in for the tunnel client in the launcher's tests. Counts its starts, prints its
# arguments and a few lines (one on standard error), runs while the file "hold" exists beside
# it (at most about 30 s) and exits with the code written in "exit-code" (default 0).
# Before its last words, a file "flood" holding a byte count makes it print one line of that many
# bytes, a file "chatter" holding a byte count that many bytes in lines of 1000.
dir=$(dirname "$0")
echo start >>"$dir/starts"
echo "stand-in tunnel client $*"
i=1
while [ "$i" -le 120 ]; do
    echo "line $i"
    i=$((i + 1))
done
if [ -e "$dir/flood" ]; then
    head -c "$(cat "$dir/flood")" /dev/zero | tr '\0' x
    echo
fi
if [ -e "$dir/chatter" ]; then
    yes "$(printf '%0999d' 0)" | head -c "$(cat "$dir/chatter")"
fi
echo "last words on stderr" >&2
n=0
while [ -e "$dir/hold" ] && [ "$n" -lt 600 ]; do
    sleep 0.05
    n=$((n + 1))
done
exit "$(cat "$dir/exit-code" 2>/dev/null || echo 0)"
