#!/usr/bin/env bash
# dovrin.exe sent Ctrl-C (and Ctrl-Break, where it arrives) at random moments of its runs, in a
# console that wine gives it inside a pseudo-terminal: interrupt.exe starts the runs and sends the
# events (see interrupt.cpp). An interrupted run ends, with STATUS_CONTROL_C_EXIT, never with 0
# and the old record kept, and leaves a whole record and the console's attribute.
# interrupt.sh DOVRIN.EXE INTERRUPT.EXE [RUNS]
. "$(dirname "$0")/wine_test.bash"
helper=$(realpath "$2")
runs=${3:-500}
# About a second a run at the most, and a minute for each run that does not end.
wine_test_start $((runs + 240))
old_record
printf '%s' "$old" >old

TERM=xterm bounded $((runs + 180)) script -qec "wine '$helper' 'Z:${exe//\//\\}' old $runs report" \
    /dev/null >/dev/null </dev/null
status=$?
[ -f report ] && tr -d '\r' <report
[ "$status" = 0 ] || fail "interrupted runs under wine (status $status)"
finish "dovrin.exe interrupted under wine: all runs kept to the rules"
