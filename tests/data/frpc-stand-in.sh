#!/bin/sh
# Stands in for the tunnel client in the launcher's tests. Counts its starts, prints its
# arguments and a few lines (one on standard error), runs while the file "hold" exists beside
# it (at most about 30 s) and exits with the code written in "exit-code" (default 0).
# Before its last words, a file "flood" holding a byte count makes it print one line of that many
# bytes, a file "chatter" holding a byte count that many bytes in lines of 1000.
# After them, a file "waves" holding a count N makes it print N waves of 1.5 MB (lines of 1000
# bytes, then "wave K"), each only once frpc.log beside it is below 1 MiB again, that is once
# someone has set the log aside; it counts each wave in "waves-done" and, when the log stays
# above 1 MiB for about 20 s, gives up and exits with 9.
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
if [ -e "$dir/waves" ]; then
    k=1
    while [ "$k" -le "$(cat "$dir/waves")" ]; do
        n=0
        while [ "$(wc -c <"$dir/frpc.log")" -ge 1048576 ]; do
            n=$((n + 1))
            [ "$n" -le 400 ] || exit 9
            sleep 0.05
        done
        yes "$(printf '%0999d' 0)" | head -c 1500000
        echo "wave $k"
        echo "wave $k" >>"$dir/waves-done"
        k=$((k + 1))
    done
fi
n=0
while [ -e "$dir/hold" ] && [ "$n" -lt 600 ]; do
    sleep 0.05
    n=$((n + 1))
done
exit "$(cat "$dir/exit-code" 2>/dev/null || echo 0)"
