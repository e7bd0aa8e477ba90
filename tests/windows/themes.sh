#!/usr/bin/env bash
# dovrin.exe on consoles of every theme, read back cell by cell: console_cells.exe, in a
# pseudo-terminal where wine gives it a console, fills the console in the theme's attribute,
# runs dovrin.exe on it and reads the cells back (ReadConsoleOutputAttribute). For each ending
# on each theme: the status, the texts in their rows, no character in its background's colour,
# and the console writing in the theme's whole attribute again afterwards.
set -uo pipefail
exe=$(realpath "$1")
cells=$(realpath "$2")
texts=$(realpath "$(dirname "$0")/../expected")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }

windows() { local path=${1//\//\\}; echo "Z:$path"; }

# lines FILE: the text of tests/expected/FILE, a row a line.
lines() { cat "$texts/$1" || { echo "cannot read $texts/$1" >&2; exit 1; }; }

# The rows each ending leaves, the banner's first.
expected_rows() {
    lines banner.txt
    case $1 in
    success) lines success.txt ;;
    failure) lines failure.txt | sed 's/PATH/none\\LASTTIME.TXT/' ;;
    help) lines help.txt ;;
    esac
}

# check THEME ENDING STATUS ARGUMENT...
check() {
    local theme=$1 ending=$2 status=$3 report="$work/report" got rows
    shift 3
    rm -f "$report" LASTTIME.TXT
    local command
    printf -v command '%q ' wine "$cells" "$theme" "$(windows "$report")" "$(windows "$exe")" "$@"
    TERM=xterm NO_COLOR='' timeout 60 script -qec "$command" /dev/null >pty </dev/null
    [ -s "$report" ] || { fail "$theme $ending: no report; the pty shows $(cat -v pty | head -c 400)"; return; }
    got=$(sed -n 's/^status //p' "$report")
    [ "$got" = "$status" ] || fail "$theme $ending: status $got, not $status"
    # The console writes in the theme's whole attribute again, bit 7 and high byte included.
    got=$(sed -n 's/^attribute //p' "$report")
    [ "$got" = "$(printf '%04X' "0x$theme")" ] || fail "$theme $ending: the console is left at $got"
    # The texts, row by row, trailing blanks dropped.
    rows=$(sed -n '3,$p' "$report" | cut -d' ' -f2- | sed 's/ *$//')
    [ "$rows" = "$(expected_rows "$ending")" ] ||
        fail "$theme $ending: the rows read $(printf '\n%s' "$rows")"
    # Every cell that shows a character: its colour is not its background's, and its background
    # is a dim one (bit 7 clear). Four hex digits a cell, then the row's characters after a blank.
    awk -v theme="$theme" -v ending="$ending" 'NR > 2 {
        split($0, parts, " ")
        text = substr($0, length(parts[1]) + 2)
        for (i = 1; i <= length(text); i++) {
            if (substr(text, i, 1) == " ") continue
            cell = substr(parts[1], 4 * i - 3, 4)
            if (substr(cell, 3, 1) == substr(cell, 4, 1)) {
                printf "FAILED: %s %s: row %d column %d, \"%s\", in %s\n", theme, ending,
                    NR - 3, i - 1, substr(text, i, 1), cell > "/dev/stderr"
                bad++
            }
            if (index("89ABCDEF", substr(cell, 3, 1)) > 0) {
                printf "FAILED: %s %s: row %d column %d, \"%s\", on a bright background, %s\n",
                    theme, ending, NR - 3, i - 1, substr(text, i, 1), cell > "/dev/stderr"
                bad++
            }
        }
    } END { exit bad > 0 }' "$report" || failures=$((failures + 1))
}

for theme in 07 F0 A0 B0 C0 D0 E0 9E; do
    check "$theme" success 0
    [ -f LASTTIME.TXT ] && [ "$(stat -c %s LASTTIME.TXT)" = 64 ] ||
        fail "$theme success: no 64-byte record"
    check "$theme" failure 1 none
    check "$theme" help 2 /?
done

if [ "$failures" -gt 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "dovrin.exe on every console theme: all cases passed"
