#!/usr/bin/env bash
# dovrin.exe sent Ctrl-C (and Ctrl-Break, where it arrives) at random moments of its runs, in a
# console that wine gives it inside a pseudo-terminal: interrupt.exe starts the runs and sends the
# events (see interrupt.cpp). An interrupted run ends with STATUS_CONTROL_C_EXIT, never with 0 and
# the old record kept, and leaves a whole record and the console's attribute.
# interrupt.sh DOVRIN.EXE INTERRUPT.EXE [RUNS]
set -uo pipefail
exe=$(realpath "$1")
helper=$(realpath "$2")
runs=${3:-500}
texts=$(realpath "$(dirname "$0")/../expected")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

line=$(cat "$texts/record.txt") || exit 1 # STAMP stands for the date and time
old="${line%%STAMP*}Tue Mar 03 09:05:07 1992"$'\r\n\r\n'
[ ${#old} = 64 ] || { echo "the old record is ${#old} bytes, not 64" >&2; exit 1; }
printf '%s' "$old" >old

TERM=xterm timeout 500 script -qec "wine '$helper' 'Z:${exe//\//\\}' old $runs report" /dev/null \
    >/dev/null </dev/null
status=$?
[ -f report ] && tr -d '\r' <report
if [ "$status" != 0 ]; then
    echo "FAILED: interrupted runs under wine (status $status)" >&2
    exit 1
fi
echo "dovrin.exe interrupted under wine: all runs kept to the rules"
