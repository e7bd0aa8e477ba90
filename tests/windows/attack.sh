#!/usr/bin/env bash
# dovrin.exe under wine, under attack over an existing record: runs killed at random moments
# while the record is written, a reader polling it during runs, runs at once in one directory,
# another program holding it open for reading, a write cut short, a hidden or system record, and
# a second name of another file planted as the record. Whatever happens, the file holds one whole
# record, the old one or the new one.
# attack.sh DOVRIN.EXE HOLD_OPEN.EXE READ_WHOLE.EXE [KILLS]
. "$(dirname "$0")/wine_test.bash"
holder=$(realpath "$2")
reader=$(realpath "$3")
kills=${4:-300}
wine_test_start 540
old_record
line=$(cat "$texts/record.txt") || exit 1 # STAMP stands for the date and time
start=${line%%STAMP*}
shape='(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] [0-9]{4}'
record="^${start//./\\.}${shape}"$'\r\n\r\n''$'

now() { local t=${EPOCHREALTIME/./}; echo "$((10#$t))"; } # microseconds

# content VARIABLE: what LASTTIME.TXT holds, read as any reader would (no process started).
content() {
    local _read=""
    IFS= read -r -d '' _read <LASTTIME.TXT 2>/dev/null
    printf -v "$1" '%s' "$_read"
}

# whole TEXT: one 64-byte record of any moment.
whole() { [ ${#1} = 64 ] && [[ $1 =~ $record ]]; }

# Kills: first how long a run takes here and when its record appears, then runs killed at a
# random moment from before the open to after the end.
written=() ended=()
for i in 1 2 3 4 5 6 7; do
    printf '%s' "$old" >LASTTIME.TXT
    t0=$(now)
    wine "$exe" </dev/null >/dev/null 2>&1 &
    pid=$! seen=""
    while kill -0 "$pid" 2>/dev/null && [ $(($(now) - t0)) -lt 60000000 ]; do
        content got
        [ -n "$seen" ] || [ "$got" = "$old" ] || seen=$(($(now) - t0))
    done
    wait_bounded 1 "$pid" || fail "a run to calibrate the kills ended with status $?"
    ended+=($(($(now) - t0)))
    written+=(${seen:-$((ended[-1]))})
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
write_at=$(median "${written[@]}") end_at=$(median "${ended[@]}")
from=$((write_at / 2)) span=$((end_at + (end_at - write_at) - write_at / 2))

kept=0 replaced=0 finished=0 broken=0
for ((run = 0; run < kills; run++)); do
    printf '%s' "$old" >LASTTIME.TXT
    delay=$((from + SRANDOM % span))
    wine "$exe" </dev/null >/dev/null 2>&1 &
    pid=$!
    pause "$((delay / 1000000)).$(printf '%06d' $((delay % 1000000)))"
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    content got
    if [ "$got" = "$old" ] && [ "$status" != 0 ]; then
        kept=$((kept + 1))
    elif whole "$got" && [ "$got" != "$old" ]; then
        [ "$status" = 0 ] && finished=$((finished + 1)) || replaced=$((replaced + 1))
    else
        broken=$((broken + 1))
        [ "$broken" -gt 3 ] || fail "a run killed after ${delay} us (status $status) left ${#got} bytes: $(od -c <<<"$got" | head -2)"
    fi
done
echo "$kills runs killed $from-$((from + span)) us after their start (the record appears after" \
    "$write_at us, a run takes $end_at us): $kept kept the old record, $replaced were killed after" \
    "writing the new one, $finished had finished; $broken left anything else"
[ "$broken" = 0 ] || fail "$broken of $kills killed runs left no whole record"
# Kills on both sides of the write, or the test proved nothing.
[ "$kept" -gt 0 ] || fail "no kill landed before the record was written"
[ $((replaced + finished)) -gt 0 ] || fail "no kill landed after the record was written"

# A reader polling the record through a hundred runs, the whole file each time, NULs and all
# (a shell's read stops at a NUL), never finds it empty, short or long: a record written over one
# of its own size is never cut, which under wine would show a NUL past its end.
runs=100
printf '%s' "$old" >LASTTIME.TXT
rm -f stop
wine "$reader" LASTTIME.TXT stop >reads 2>&1 &
reading=$!
for ((i = 0; i < 600; i++)); do
    [[ $(<reads) == reading* ]] 2>/dev/null && break
    pause 0.05
done
if [[ $(<reads) != reading* ]]; then
    fail "the reader did not start: $(cat reads)"
else
    for ((run = 0; run < runs; run++)); do
        bounded 60 wine "$exe" </dev/null >/dev/null 2>&1 || fail "a run beside the reader ended with status $?"
    done
fi
: >stop
wait_bounded 60 "$reading"
status=$?
echo "a reader polling the whole file through $runs runs: $(tr -d '\r' <reads | sed -n 2p)"
[ "$status" = 0 ] || fail "the reader found something else than the record: $(tr -d '\r' <reads | tail -n +2)"
rm -f stop reads

# Runs at once in one directory: none is refused, and one whole record is left.
together=30 refused=0 pids=()
for ((run = 0; run < together; run++)); do
    wine "$exe" </dev/null >/dev/null 2>"err$run" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait_bounded 60 "$pid" || refused=$((refused + 1))
done
echo "$together runs at once: $refused failed"
[ "$refused" = 0 ] || fail "$refused of $together runs at once failed: $(cat err* | sort | uniq -c)"
content got
whole "$got" || fail "runs at once left $(od -c <<<"$got" | head -2)"
rm -f err*

# Another program holds the record open for reading through a run.
printf '%s' "$old" >LASTTIME.TXT
mkfifo hold
wine "$holder" LASTTIME.TXT <hold >held 2>&1 &
holding=$!
exec {feed}>hold
holds() { [ -f held ] && [[ $(<held) == held* ]]; } # its line ends in CR LF
for ((i = 0; i < 600; i++)); do
    holds && break
    pause 0.05
done
if ! holds; then
    fail "the second program could not hold the record open: $(cat held)"
else
    bounded 60 wine "$exe" </dev/null >/dev/null 2>err
    status=$?
    content got
    [ "$status" = 0 ] || fail "a run beside a reader holding the record: status $status, $(cat err)"
    whole "$got" && [ "$got" != "$old" ] || fail "beside a reader holding the record: $(od -c <<<"$got" | head -2)"
fi
exec {feed}>&-
wait_bounded 60 "$holding" || fail "the second program ended with status $?"
rm -f hold held

# A write that fails after the open (wine passes a Unix file-size limit through, and with
# SIGXFSZ ignored the write stores 10 bytes) is a failure, and leaves the old record whole.
printf '%s' "$old" >LASTTIME.TXT
(
    trap '' XFSZ
    exec timeout -k 5 60 prlimit --fsize=10 wine "$exe" </dev/null >/dev/null 2>&1
)
status=$?
content got
[ "$status" = 1 ] || fail "a write cut short by a file-size limit: status $status, not 1"
[ "$got" = "$old" ] || fail "a write cut short by a file-size limit left $(od -c <<<"$got" | head -4)"

# A hidden or system record is rewritten, and keeps its attributes.
for flags in +h +s "+h +s"; do
    printf '%s' "$old" >LASTTIME.TXT
    bounded 60 wine cmd /c attrib $flags LASTTIME.TXT >/dev/null 2>&1
    before=$(bounded 60 wine cmd /c attrib LASTTIME.TXT 2>/dev/null | cut -c1-10)
    taken=1
    for flag in $flags; do
        letter=${flag#+}
        [[ $before == *"${letter^^}"* ]] || taken=0 # attrib shows H and S
    done
    [ "$taken" = 1 ] || { fail "attrib $flags did not take: $before"; continue; }
    bounded 60 wine "$exe" </dev/null >/dev/null 2>err
    status=$?
    content got
    [ "$status" = 0 ] || fail "a record with attrib $flags: status $status, $(cat err)"
    whole "$got" && [ "$got" != "$old" ] || fail "a record with attrib $flags holds $(od -c <<<"$got" | head -2)"
    after=$(bounded 60 wine cmd /c attrib LASTTIME.TXT 2>/dev/null | cut -c1-10)
    [ "$after" = "$before" ] || fail "a record with attrib $flags came out as $after"
    bounded 60 wine cmd /c attrib -h -s LASTTIME.TXT >/dev/null 2>&1
done

# A hard link made on the Linux side, which wine shows as a file of two names: planted as the
# record, it aims the run at another file. It is refused, and neither name is written or cut.
printf '%s%s' "$old" "$old" >twice # longer than a record: a cut would show
cp twice other
ln -f other LASTTIME.TXT
bounded 60 wine "$exe" </dev/null >/dev/null 2>err
status=$?
[ "$status" = 1 ] || fail "a record that is a second name of another file: status $status, not 1"
grep -q 'Unable to write LASTTIME\.TXT!' err || fail "a second name of another file: $(cat err)"
cmp -s other twice || fail "a second name of another file let it change: $(od -c other | head -6)"
[ "$(stat -c %h other)" = 2 ] && [ LASTTIME.TXT -ef other ] ||
    fail "a second name of another file was not left as it was"
rm -f twice other LASTTIME.TXT err

finish "dovrin.exe under attack under wine: all cases passed"
