#!/usr/bin/env bash
# dovrin.exe under wine, as a user runs it: no argument, a directory as Z:\... and as a relative
# sub\, a missing directory, each help switch. With standard output redirected wine gives the
# program no console, so its texts arrive plain on standard error.
set -uo pipefail
exe=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

banner=$'DOVRIN.EXE v2.0 - Copyright (C) the dovrin developers.\r\nCreates a clone of PostLink\'s LASTTIME.TXT file.\r\n'
help=$'\r\nWhen run with no parameters, Dovrin will create a file called\r\nLASTTIME.TXT in the current directory which will contain the\r\nsame information as PostLink\'s LASTTIME.TXT.  You can also\r\ngive a directory name on the command line specifying where to\r\ncreate the LASTTIME.TXT file.\r\n\r\n/H or /? will display this help text.\r\n'
record='^Last successful transfer with hub : (Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] [0-9]{4}'$'\r''$'

# run STATUS EXPECTED-STDERR ARGUMENT...
run() {
    local status=$1 expected=$2
    shift 2
    wine "$exe" "$@" >out 2>err </dev/null
    local got=$?
    [ "$got" = "$status" ] || fail "dovrin $*: status $got, not $status"
    [ ! -s out ] || fail "dovrin $*: wrote to standard output"
    [ "$(cat err; echo .)" = "$expected." ] || fail "dovrin $*: shows $(od -c err | head -8)"
}

# check_record FILE: exactly 64 bytes, the stamped line and an empty line, CR LF.
check_record() {
    [ -f "$1" ] || { fail "$1 was not written"; return; }
    [ "$(stat -c %s "$1")" = 64 ] || fail "$1 is $(stat -c %s "$1") bytes, not 64"
    head -n 1 "$1" | grep -Eq "$record" || fail "$1 starts $(head -n 1 "$1" | od -c | head -3)"
    [ "$(tail -c 4 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a0d0a ] || fail "$1 does not end CR LF CR LF"
}

run 0 "${banner}Successful!"$'\r\n'
check_record LASTTIME.TXT
rm -f LASTTIME.TXT

# Byte for byte at a chosen time. faketime reaches wine only with the wine server already
# running outside it (tools/test-windows starts it), and with NO_FAKE_STAT.
if command -v faketime >/dev/null; then
    NO_FAKE_STAT=1 timeout 60 faketime -f '1992-03-03 09:05:07' wine "$exe" >/dev/null 2>&1 </dev/null ||
        fail "dovrin under faketime did not succeed"
    [ "$(od -An -c LASTTIME.TXT)" = "$(printf 'Last successful transfer with hub : Tue Mar 03 09:05:07 1992\r\n\r\n' | od -An -c)" ] ||
        fail "the record at 1992-03-03 09:05:07 is $(od -c LASTTIME.TXT)"
    rm -f LASTTIME.TXT
else
    fail "faketime is not installed"
fi

mkdir sub
run 0 "${banner}Successful!"$'\r\n' 'sub\'
check_record sub/LASTTIME.TXT
rm -f sub/LASTTIME.TXT

windows_path="Z:${work//\//\\}\\sub"
run 0 "${banner}Successful!"$'\r\n' "$windows_path"
check_record sub/LASTTIME.TXT
[ ! -e LASTTIME.TXT ] || fail "a directory argument also wrote the current directory"

run 1 "${banner}Unable to write none\\LASTTIME.TXT!"$'\r\n\a\r\n' none
[ ! -e none ] || fail "a missing directory was created"

for switch in /h /H -h -H /? -?; do
    run 2 "${banner}${help}" "$switch"
done
[ ! -e LASTTIME.TXT ] || fail "a help switch wrote the record"

if [ "$failures" -gt 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "dovrin.exe under wine: all cases passed"
