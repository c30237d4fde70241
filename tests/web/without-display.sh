#!/bin/sh
# Runs a page test under Wine whose desktop came up without a display, where no window can be
# made: a Wine server of its own, its desktop started by a program without DISPLAY, stopped
# afterwards so that the next tests get a desktop with one. The Windows platform plugin, as the
# client runs.
#   without-display.sh TEST.exe FUNCTION...
test=$1
shift
wineserver -k 2> /dev/null
wineserver -w
wineserver -p10
env -u DISPLAY wine cmd /c ver > /dev/null 2>&1
wine "$test" -platform windows -o -,tap "$@"
status=$?
wineserver -k 2> /dev/null
wineserver -w
exit $status
