#!/usr/bin/env bash
# dovrin.exe on consoles of every theme, read back cell by cell: console_cells.exe, in a
# pseudo-terminal where wine gives it a console, fills the console in the theme's attribute,
# runs dovrin.exe on it with a command line as cmd hands it over and reads the cells back
# (ReadConsoleOutputAttribute, ReadConsoleOutputCharacterW). For each ending on each theme: the
# status, the texts in their rows, no character in its background's colour, every one on the
# background the shell writes in, and the console writing in the shell's whole attribute again
# afterwards. Then a shell that writes in another attribute than the screen's, names in other
# scripts under code pages 437, 850 and 65001, and command lines that no Linux argument vector
# gives: `dovrin/?`, PowerShell's quoting, a lone surrogate.
# themes.sh DOVRIN.EXE CONSOLE_CELLS.EXE
. "$(dirname "$0")/wine_test.bash"
# wine hands non-ASCII arguments over only from a UTF-8 locale.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
cells=$(realpath "$2")
wine_test_start 540

windows() { local path=${1//\//\\}; echo "Z:$path"; }

# lines FILE: the text of tests/expected/FILE, a row a line.
lines() { cat "$texts/$1" || { echo "cannot read $texts/$1" >&2; exit 1; }; }

# What the shell writes in (the screen's attribute where empty), the console's code page (left
# as it is where empty), and the directory a failure names.
text=
code_page=
failed=none

# The rows each ending leaves, the banner's first.
expected_rows() {
    lines banner.txt
    case $1 in
    success) lines success.txt ;;
    failure) lines failure.txt | sed "s/PATH/${failed//\\/\\\\}\\\\LASTTIME.TXT/" ;;
    help) lines help.txt ;;
    esac
}

# check THEME ENDING STATUS [LINE]: LINE is dovrin's whole command line, `"dovrin.exe"` when not
# given.
check() {
    local theme=$1 ending=$2 status=$3 report="$work/report" got rows options=()
    shift 3
    local label="$theme${text:+ text $text}${code_page:+ code page $code_page} $ending${1:+ ($1)}"
    local shell=${text:-$theme}
    rm -f "$report" LASTTIME.TXT
    [ -z "$text" ] || options+=(-t "$text")
    [ -z "$code_page" ] || options+=(-c "$code_page")
    local command
    printf -v command '%q ' wine "$cells" "${options[@]}" "$theme" "$(windows "$report")" \
        "$(windows "$exe")" "$@"
    TERM=xterm NO_COLOR='' bounded 60 script -qec "$command" /dev/null >pty </dev/null
    [ -s "$report" ] || { fail "$label: no report; the pty shows $(cat -v pty | head -c 400)"; return; }
    got=$(sed -n 's/^status //p' "$report")
    [ "$got" = "$status" ] || fail "$label: status $got, not $status"
    # The console writes in the shell's whole attribute again, bit 7 and high byte included.
    got=$(sed -n 's/^attribute //p' "$report")
    [ "$got" = "$(printf '%04X' "0x$shell")" ] || fail "$label: the console is left at $got"
    got=$(sed -n 's/^codepage //p' "$report")
    [ -z "$code_page" ] || [ "$got" = "$code_page" ] || fail "$label: code page $got"
    # The texts, row by row, trailing blanks dropped.
    rows=$(sed -n '4,$p' "$report" | cut -d' ' -f2- | sed 's/ *$//')
    [ "$rows" = "$(expected_rows "$ending")" ] ||
        fail "$label: the rows read $(printf '\n%s' "$rows")"
    # Every cell that shows a character: its colour is not its background's, and its background
    # is the one the shell writes in, in its dim form (bit 7 clear). Four hex digits a cell, then
    # the row's characters in UTF-8 after a blank, whose continuation bytes take no cell.
    LC_ALL=C awk -v label="$label" -v background="$(printf '%X' $(((0x$shell >> 4) & 7)))" '
    BEGIN { for (n = 128; n < 192; n++) continuation = continuation sprintf("%c", n) }
    NR > 3 {
        split($0, parts, " ")
        text = substr($0, length(parts[1]) + 2)
        column = 0
        for (i = 1; i <= length(text); i++) {
            character = substr(text, i, 1)
            if (index(continuation, character) > 0) continue
            column++
            if (character == " ") continue
            cell = substr(parts[1], 4 * column - 3, 4)
            if (substr(cell, 3, 1) == substr(cell, 4, 1)) {
                printf "FAILED: %s: row %d column %d in %s, its background'"'"'s colour\n",
                    label, NR - 4, column - 1, cell > "/dev/stderr"
                bad++
            }
            if (substr(cell, 3, 1) != background) {
                printf "FAILED: %s: row %d column %d in %s, not on background %s\n", label,
                    NR - 4, column - 1, cell, background > "/dev/stderr"
                bad++
            }
        }
    } END { exit bad > 0 }' "$report" || failures=$((failures + 1))
}

for theme in 07 F0 A0 B0 C0 D0 E0 9E; do
    check "$theme" success 0
    [ -f LASTTIME.TXT ] && [ "$(stat -c %s LASTTIME.TXT)" = 64 ] ||
        fail "$theme success: no 64-byte record"
    check "$theme" failure 1 'dovrin none'
    check "$theme" help 2 'dovrin /?'
done

# The shell writes in another attribute than the screen's cells have (as after a program that
# set one and ended): the run starts in the shell's and gives it back.
for pair in 07:1F F0:07 1F:E0; do
    text=${pair#*:}
    check "${pair%:*}" success 0
    check "${pair%:*}" failure 1 'dovrin none'
    check "${pair%:*}" help 2 'dovrin /?'
done
text=

# Names as typed, read back as wide characters, whatever the console's code page.
for code_page in 437 850 65001; do
    for failed in 'Cafébad' 'Ωμέγα' '東京' 'x😀y'; do
        check 07 failure 1 "dovrin $failed"
    done
done
code_page=

# cmd hands the line over as typed: the program's own name ends at a "/".
check 07 help 2 'dovrin/?'
check 07 help 2 "$(windows "$exe")/h"
check 07 help 2 'DOVRIN.EXE/?'
# PowerShell quotes a name with a blank. 7.3 and later double a backslash before the closing
# quote; 5.1 does not, and the name keeps a quote, which Windows refuses: nothing is written.
mkdir 'My Hub'
hub=$(windows "$work/My Hub")
check 07 success 0 "dovrin \"$hub\\\\\""
[ -f 'My Hub/LASTTIME.TXT' ] || fail "PowerShell 7's quoting: no record in My Hub"
rm -f 'My Hub/LASTTIME.TXT'
failed="$hub\""
check 07 failure 1 "dovrin \"$hub\\\""
[ -z "$(find . -name LASTTIME.TXT)" ] || fail "PowerShell 5's quoting wrote $(find . -name LASTTIME.TXT)"
# A lone surrogate is no name: nothing is created, and the message shows it as one "?". In an
# argument after the directory it is never looked at.
failed='?x'
before=$(ls -A)
check 07 failure 1 'dovrin {U+D800}x'
[ "$(ls -A)" = "$before" ] || fail "a lone surrogate created $(ls -A)"
check 07 success 0 'dovrin "My Hub" {U+DC00}'
[ -f 'My Hub/LASTTIME.TXT' ] || fail "an unpaired surrogate after the directory: no record"
# The program's name runs on after its closing quote up to a blank, as the C runtime reads it:
# x is part of the name, and the directory is the word after it.
failed=none
check 07 failure 1 '"dovrin.exe"x none'

finish "dovrin.exe on every console theme and code page: all cases passed"
