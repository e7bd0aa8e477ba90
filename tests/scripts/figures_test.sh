#!/usr/bin/env bash
# tools/figures.bash, the reading of the sizes the texts state, on texts of the test's own: each
# phrase, as Markdown, a plain text or the manual's roff may give it, wrapped or not, is read as
# its number of bytes, and check_figure passes a figure within 10% and fails one past it, or a
# text that states none.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/figures.bash
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() { echo "figures_test: $case: $*" >&2; failed=1; }

# Each case: the text (\n for a line break), the lead and trail of the phrase, and what is read.
while IFS='|' read -r case text lead trail expected; do
    printf '%b\n' "$text" >"$work/text"
    figures_texts=("$work/text")
    got=$(stated "$lead" "$trail" | sed "s|^$work/text: ||")
    expected=$(printf "%b" "$expected")
    [ "$got" = "$expected" ] || fail "read \"$got\", not \"$expected\""
done <<'EOF'
Markdown, wrapped|the installed `dovrin` is about\n31 KB, where|installed dovrin is ||installed dovrin is about 31 KB: 31000
bytes, with a blank between thousands|`DOVRIN.EXE` is 12 828 bytes: a real|DOVRIN\.EXE is ||DOVRIN.EXE is 12 828 bytes: 12828
a comma between thousands|DOVRIN.EXE is 12,828 bytes.|DOVRIN\.EXE is ||DOVRIN.EXE is 12,828 bytes: 12828
KiB with a decimal point|needs about 18.8 KiB of memory and|| of memory|about 18.8 KiB of memory: 19251
the manual's roff|.B build/default/dovrin\nis about \\fB38\\fR KB.|build/default/dovrin is ||build/default/dovrin is about 38 KB: 38000
twice in one text|DOVRIN.EXE is about 13 KB; again, DOVRIN.EXE is 12 828 bytes.|DOVRIN\.EXE is ||DOVRIN.EXE is about 13 KB: 13000\nDOVRIN.EXE is 12 828 bytes: 12828
another phrase is not read|DOVRIN.EXE is a real MZ executable of about 13 KB|DOVRIN\.EXE is ||
EOF

# check_figure against 30 000 bytes: 10% either way passes, more fails, and so does silence.
while IFS='|' read -r case figure want; do
    printf 'the installed `dovrin` is %s\n' "$figure" >"$work/text"
    figures_texts=("$work/text")
    status=0
    check_figure "the installed dovrin" 30000 "installed dovrin is " "" "form" >/dev/null 2>&1 || status=$?
    [ "$status" = "$want" ] || fail "check_figure gave status $status, not $want"
done <<'EOF'
10% more|about 33 KB|0
10% less|27 000 bytes|0
more than 10% more|about 34 KB|1
more than 10% less|about 26 KB|1
no figure|a program|1
EOF

[ "$failed" -eq 0 ] || exit 1
echo "the sizes the texts state: read in each form, within 10% passed, past it or unstated refused"
