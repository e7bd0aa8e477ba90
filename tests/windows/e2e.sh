#!/usr/bin/env bash
# dovrin.exe under wine, as a user runs it: no argument, a directory as Z:\... and as a relative
# sub\, a missing directory, names in other scripts beside their code-page look-alikes, with
# blanks and at the limit of 79 bytes of UTF-8, each help switch, --help and --version as
# directory names. With standard output redirected wine gives the program no console, so its
# texts arrive on standard error as a log: plain UTF-8, LF, no bell. Then in a pseudo-terminal,
# a console with a light theme (color F0) through a run, and the Windows text's example batch
# file. Runs at a chosen time go through libfaketime itself, not its `faketime` wrapper, whose
# semaphore in /dev/shm clashes with one a killed run left behind for the same process id. The
# library reaches wine only with the wine server already running outside it (wine_test.bash
# starts it), and with NO_FAKE_STAT.
# e2e.sh DOVRIN.EXE
. "$(dirname "$0")/wine_test.bash"
# wine hands non-ASCII arguments over only from a UTF-8 locale; without one, bit 7 is stripped.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
# Where wine32 is installed, Debian's `wine` is a shell script that starts its 32-bit loader,
# which hands a 64-bit program on to wine64, all in one process: libfaketime's semaphore, made
# by the first of them, does not fit the next, and the run hangs. Faked runs start the loader of
# the program's own architecture directly, and only a 64-bit one: libfaketime 0.9.10 does not
# reach wine32's clock (its 32-bit C library reads the time through __clock_gettime64), so there
# the record is checked at the real time.
wine_loader=
[ "$(bits "$exe")" = 32 ] || wine_loader=/usr/lib/wine/wine64
[ -z "$wine_loader" ] || [ -x "$wine_loader" ] || wine_loader=$(command -v wine)
faketime_library=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
windows_text=$(realpath "$(dirname "$0")/../../doc/dovrin-windows.txt.in")
wine_test_start 300

# screen VARIABLE FILE: the screen text of tests/expected/FILE, its last line end included.
screen() {
    local text
    text=$(cat "$texts/$2" && echo .) || { echo "cannot read $texts/$2" >&2; exit 1; }
    printf -v "$1" '%s' "${text%.}"
}
screen banner banner.txt
screen help help.txt
screen success success.txt
screen failure failure.txt # PATH stands for the path as built
screen record_line record.txt # STAMP stands for the date and time
record_start=${record_line%%STAMP*}
record="^${record_start}"'(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] [0-9]{4}'$'\r''$'
[ -f "$faketime_library" ] || { echo "FAILED: $faketime_library is missing (Debian: libfaketime)" >&2; exit 1; }

# run STATUS EXPECTED-STDERR ARGUMENT...: at the time in $at (a frozen FAKETIME), or the real one.
at=
run() {
    local status=$1 expected=$2 fake=() wine=(wine)
    shift 2
    # The library leaves a shared-memory file and a semaphore named for the process's id, which
    # wine ends without the library's clean-up: the shell notes its id and becomes wine.
    [ -z "$wine_loader" ] || [ -z "$at" ] || {
        fake=(bash -c 'echo $$ >pid && exec "$@"' faked
            env LD_PRELOAD="$faketime_library" FAKETIME="$at" NO_FAKE_STAT=1 WINELOADER="$wine_loader")
        wine=("$wine_loader")
    }
    bounded 60 "${fake[@]}" "${wine[@]}" "$exe" "$@" >out 2>err </dev/null
    local got=$?
    [ ${#fake[@]} = 0 ] || rm -f "/dev/shm/faketime_shm_$(cat pid)" "/dev/shm/sem.faketime_sem_$(cat pid)"
    [ "$got" = "$status" ] || fail "dovrin${*:+ $*}${at:+ at $at}: status $got, not $status; standard error: $(cat err)"
    [ ! -s out ] || fail "dovrin $*: wrote to standard output"
    [ "$(cat err; echo .)" = "$expected." ] || fail "dovrin $*: shows $(od -c err | head -8)"
}

# check_record FILE [STAMP]: exactly 64 bytes, the line with STAMP (any valid date and time when
# none is given) and an empty line, CR LF.
check_record() {
    [ -f "$1" ] || { fail "$1 was not written"; return; }
    [ "$(stat -c %s "$1")" = 64 ] || fail "$1 is $(stat -c %s "$1") bytes, not 64"
    if [ $# -gt 1 ] && [ -n "$wine_loader" ]; then
        [ "$(od -An -c "$1")" = "$(printf '%s%s\r\n\r\n' "$record_start" "$2" | od -An -c)" ] ||
            fail "the record at $at is $(od -c "$1")"
        return
    fi
    head -n 1 "$1" | grep -Eq "$record" || fail "$1 starts $(head -n 1 "$1" | od -c | head -3)"
    [ "$(tail -c 4 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a0d0a ] || fail "$1 does not end CR LF CR LF"
}

run 0 "${banner}${success}"
check_record LASTTIME.TXT
rm -f LASTTIME.TXT

# Byte for byte at chosen times: days above 12 and months above 12 tell day from month, a
# leap day, midnight and the last second of a day.
while IFS='|' read -r at stamp; do
    run 0 "${banner}${success}"
    check_record LASTTIME.TXT "$stamp"
    rm -f LASTTIME.TXT
done <<'TIMES'
1992-07-21 09:05:07|Tue Jul 21 09:05:07 1992
2031-12-05 23:59:59|Fri Dec 05 23:59:59 2031
2000-02-29 00:00:00|Tue Feb 29 00:00:00 2000
TIMES
at=

mkdir sub
at='2024-10-13 17:45:30'
run 0 "${banner}${success}" 'sub\'
check_record sub/LASTTIME.TXT 'Sun Oct 13 17:45:30 2024'
rm -f sub/LASTTIME.TXT

windows_path="Z:${work//\//\\}\\sub"
at='1999-04-30 06:07:08'
run 0 "${banner}${success}" "$windows_path"
check_record sub/LASTTIME.TXT 'Fri Apr 30 06:07:08 1999'
at=
[ ! -e LASTTIME.TXT ] || fail "a directory argument also wrote the current directory"

# The failure line, then the line that held the bell, which a log leaves out.
run 1 "${banner}${failure%%PATH*}none\\LASTTIME.TXT${failure#*PATH}"$'\n' none
[ ! -e none ] || fail "a missing directory was created"

# A log gets UTF-8: a name in any script as its bytes, a control, a C1 control or a character
# that turns the text's direction as one "?" each. In a folder of their own, where no record is
# left from above.
mkdir names && cd names || exit 1
for name in 'Données' 'Ωμέγα' '東京' 'x😀y'; do
    run 1 "${banner}${failure%%PATH*}${name}\\LASTTIME.TXT${failure#*PATH}"$'\n' "$name"
done
run 1 "${banner}${failure%%PATH*}a?b?c?d\\LASTTIME.TXT${failure#*PATH}"$'\n' a$'\x01'b$'\xc2\x85'c$'\xe2\x80\xae'd
[ -z "$(find . -name LASTTIME.TXT)" ] || fail "a failure wrote $(find . -name LASTTIME.TXT)"

# Names as typed beside their look-alikes, which a code page would have turned them into: the
# named directory takes the record, and no other. Then names with blanks, which wine quotes
# as PowerShell and cmd users do, and the limit of 79 bytes, counted in UTF-8: 33 Greek letters
# and "\LASTTIME.TXT" fit, 34 do not, and nothing is written then, not even into a directory
# of that name.
omegas=$(printf 'Ω%.0s' {1..33})
mkdir Łódź Lódz 'a＼b' a a/b Ωμέγα O 東京 '𠮷野家' 'My Hub' My "$omegas" "${omegas}Ω"
for name in Łódź 'a＼b' Ωμέγα 東京 '𠮷野家' 'My Hub' "$omegas"; do
    run 0 "${banner}${success}" "$name"
    check_record "$name/LASTTIME.TXT"
    [ "$(find . -name LASTTIME.TXT)" = "./$name/LASTTIME.TXT" ] ||
        fail "dovrin $name wrote $(find . -name LASTTIME.TXT | tr '\n' ' ')"
    rm -f "$name/LASTTIME.TXT"
done
run 1 "${banner}${failure%%PATH*}${omegas}Ω\\LASTTIME.TXT${failure#*PATH}"$'\n' "${omegas}Ω"
[ -z "$(find . -name LASTTIME.TXT)" ] || fail "a name past 79 bytes wrote $(find . -name LASTTIME.TXT)"
cd .. || exit 1

for switch in /h /H -h -H /? -?; do
    run 2 "${banner}${help}" "$switch"
done
[ ! -e LASTTIME.TXT ] || fail "a help switch wrote the record"

# Names just under, at and past the console's buffer of 1024 bytes, far past it, and near the
# longest command line Windows takes (32767): each a failure with the whole name in its message,
# as a log and in a console (a pseudo-terminal), and a run that ends at once. wine redraws the
# console's lines into the pty, so there the message is known by its end.
long_names() {
    local length name got
    for length in 1000 1008 1024 1025 1072 4000 32000; do
        name=$(head -c "$length" /dev/zero | tr '\0' d)
        run 1 "${banner}${failure%%PATH*}${name}\\LASTTIME.TXT${failure#*PATH}"$'\n' "$name"
        TERM=xterm bounded 30 script -qec "wine '$exe' $name" /dev/null >pty </dev/null
        got=$?
        [ "$got" = 1 ] || fail "a name of $length bytes in a console: status $got, not 1"
        sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' pty | tr -d '\r\n' | grep -q 'd\\LASTTIME\.TXT!' ||
            fail "a name of $length bytes in a console: the message does not end: $(tail -c 300 pty | cat -v)"
    done
    [ ! -e LASTTIME.TXT ] || fail "a long name wrote the record"
}
long_names

# Long options are directory names on Windows, as every longer argument is; the failure names
# the path as built, with its backslash. As directories that exist, they take the record.
for option in --help --version; do
    run 1 "${banner}${failure%%PATH*}${option}\\LASTTIME.TXT${failure#*PATH}"$'\n' "$option"
done
mkdir -- --version
run 0 "${banner}${success}" --version
check_record ./--version/LASTTIME.TXT
rm -r -- --version

# A light console theme through a run, in a pseudo-terminal where wine gives the program a console
# and shows its attributes as ANSI colours. Bright white (107) is the background that color F0
# gives; the run's texts are on light grey (47), the background with bit 7 cleared, where no
# text colour is the background's, and cmd's own "after" comes out black (30) on bright white
# again.
light_theme() {
    local windows_exe="Z:${exe//\//\\}" raw fg=39 bg=49 token code codes shown=""
    local name=${banner%% *} succeeded=${success%$'\n'} # the banner's first word, the success line
    TERM=xterm NO_COLOR='' bounded 60 script -qec \
        "wine cmd /c \"color F0 & echo before & $windows_exe & echo after\"" /dev/null >pty </dev/null ||
        { fail "cmd with color F0 and dovrin in a pty did not succeed: $(cat -v pty)"; return; }
    raw=$(cat -v pty)
    # Each colour sequence, and the words whose colours count, in the order they came.
    while IFS= read -r token; do
        case $token in
        $'\e['*m)
            codes=${token#$'\e['}
            IFS=';' read -ra codes <<<"${codes%m}"
            for code in "${codes[@]:-0}"; do
                case $code in
                0) fg=39 bg=49 ;;
                3[0-9] | 9[0-7]) fg=$code ;;
                4[0-9] | 10[0-7]) bg=$code ;;
                esac
            done
            ;;
        *) shown+="$token $fg/$bg, " ;;
        esac
    done < <(grep -aoE $'\e\\[[0-9;]*m|before|'"${name//./\\.}|${succeeded}|after" pty)
    # The banner in colours of its own, each word on light grey, then the start again.
    [[ $shown =~ ^"before 30/107, $name "(3[1-9]|9[0-7])"/47, $succeeded "[0-9]+"/47, after 30/107, "$ ]] ||
        fail "a light console theme through a run: $shown from $(tr -s ' ' <<<"$raw")"
}
light_theme
rm -f LASTTIME.TXT

# The Windows text's example batch file as a user copies it, with dovrin.exe in the place of
# dovrin: it says what each ending did, and a run that Ctrl+C ends (cmd's own exit with that
# status stands in for it) is no success.
example_batch() {
    local example line command expected got
    example=$(sed -n '/^  @ECHO OFF$/,/^  ECHO dovrin showed its help screen\.$/s/^  //p' "$windows_text")
    [ -n "$example" ] || { fail "no example batch file in $windows_text"; return; }
    mkdir -p PL
    while IFS='|' read -r command expected; do
        : >example.bat
        while IFS= read -r line; do
            [ "$line" = 'dovrin C:\PL' ] && line=$command
            printf '%s\r\n' "$line" >>example.bat
        done <<<"$example"
        bounded 60 wine cmd /c example.bat >out 2>err </dev/null
        got=$(tr -d '\r' <out)
        [ "$got" = "$expected" ] || fail "the example batch after $command says: $got"
    done <<CASES
Z:${exe//\//\\} PL|The record is written.
Z:${exe//\//\\} none|No record written in C:\PL.
Z:${exe//\//\\} /?|dovrin showed its help screen.
cmd /c exit -1073741510|No record written in C:\PL.
CASES
    [ -f PL/LASTTIME.TXT ] || fail "the example batch wrote no record"
}
example_batch

[ -n "$wine_loader" ] ||
    echo "a 32-bit build: the records at chosen times were checked at the real time, their shape alone"
finish "dovrin.exe under wine: all cases passed"
