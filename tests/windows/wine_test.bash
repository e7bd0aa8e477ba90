# What every test of dovrin.exe under wine shares; sourced by attack.sh, e2e.sh, interrupt.sh
# and themes.sh, with dovrin.exe as their first argument. Each test runs in a folder of its own
# and starts a wine server of its own there (a TMPDIR of its own, the WINEPREFIX it was given,
# or one made there), so that at every end, a failure, a timeout or a signal, it ends that
# server and every wine process it started (`wineserver -k` reaches only the server of the same
# TMPDIR and WINEPREFIX), whoever runs it: tools/test-windows, ctest alone, or a shell.
set -uo pipefail

texts=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../expected")
exe=$(realpath "$1")
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

# finish MESSAGE: the verdict, once every case has run.
finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures failed" >&2
        exit 1
    fi
    echo "$1"
}

# bits PROGRAM: 32 or 64, from its PE header.
bits() {
    local pe
    pe=$(od -An -tu4 -j 60 -N 4 "$1" | tr -d ' ')
    [ "$(od -An -tx2 -j $((pe + 24)) -N 2 "$1" | tr -d ' ')" = 010b ] && echo 32 || echo 64
}

# The old record that the attacks and interrupts start from.
old_record() {
    local line
    line=$(cat "$texts/record.txt") || exit 1 # STAMP stands for the date and time
    old="${line%%STAMP*}Tue Mar 03 09:05:07 1992"$'\r\n\r\n'
    [ ${#old} = 64 ] || { echo "the old record is ${#old} bytes, not 64" >&2; exit 1; }
}

# bounded SECONDS COMMAND...: the command, ended once it has run SECONDS; then its status is
# 124 and the test fails, saying so.
bounded() {
    local limit=$1 status
    shift
    timeout -k 5 "$limit" "$@"
    status=$?
    [ "$status" != 124 ] && [ "$status" != 137 ] || fail "timed out after $limit s: $*"
    return "$status"
}

# wait_bounded SECONDS PID: waits for a process this shell started, ending it once it has run
# SECONDS more; its status, or 124 and a failure that says it timed out.
wait_bounded() {
    local limit=$1 pid=$2 i
    for ((i = 0; i < limit * 20; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        pause 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        fail "timed out after $limit s: process $pid"
        return 124
    fi
    wait "$pid"
}

# A fractional sleep without a process: a read that times out on a pipe nobody writes.
exec {never}<> <(:)
pause() { read -r -t "$1" -u "$never" || true; }

# wine_test_start SECONDS: the test's folder (its working directory from here on), its wine
# server, and a bound on the whole test: past it, the server and its processes are ended, and
# the test fails saying it timed out.
wine_test_start() {
    local bound=$1 loader
    work=$(mktemp -d)
    trap wine_test_end EXIT
    trap 'exit 1' TERM INT HUP
    cd "$work" || exit 1
    export TMPDIR="$work/tmp" WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-"mscoree,mshtml="}
    unset DISPLAY
    mkdir "$TMPDIR" "$work/bin"
    # Debian's `wine` starts the 32-bit loader wherever wine32 is installed, which a kernel
    # without 32-bit support cannot run: each program goes to the loader of its own width.
    if [ "$(bits "$exe")" = 32 ]; then
        loader=/usr/lib/wine/wine
        "$loader" --version >/dev/null 2>&1 || {
            echo "FAILED: $loader does not run here (a kernel without 32-bit programs?): a 32-bit build cannot be tested" >&2
            exit 1
        }
    else
        loader=/usr/lib/wine/wine64
        [ -x "$loader" ] || loader=$(command -v wine)
    fi
    printf '#!/bin/sh\nexec %q "$@"\n' "$loader" >"$work/bin/wine"
    chmod +x "$work/bin/wine"
    export PATH="$work/bin:$PATH" WINE_LOADER_PATH=$loader
    if [ -z "${WINEPREFIX:-}" ]; then
        export WINEPREFIX="$work/prefix"
        bounded 120 wine wineboot --init </dev/null >/dev/null 2>&1
    fi
    # The server stays until it is ended; its output and that of what the warm-up starts hold no
    # pipe of whoever runs the test.
    wineserver -p </dev/null >/dev/null 2>&1
    bounded 60 wine cmd /c exit 0 </dev/null >/dev/null 2>&1
    (
        trap - EXIT TERM INT HUP
        pause "$bound"
        echo "FAILED: timed out after $bound s" >&2
        : >"$work/timed-out"
        # The test ends as soon as what it waits for is ended.
        kill -TERM $$
        wineserver -k 2>/dev/null
    ) &
    watchdog=$!
}

wine_test_end() {
    local status=$?
    [ -z "${watchdog:-}" ] || kill "$watchdog" 2>/dev/null
    cd / || true
    # Every wine process of the test's server; a Linux one it started (a shell, a timeout)
    # ends with the wine one it ran.
    wineserver -k 2>/dev/null
    [ ! -e "$work/timed-out" ] || status=1
    rm -rf "$work"
    exit "$status"
}
