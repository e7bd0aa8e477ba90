#!/usr/bin/env bash
# tools/check-design on texts of the test's own: a path from the top, a bare file or folder
# name, a function in CamelCase and a call, each passed where the repository has it and refused,
# named, where it does not; commands, options and build outputs are not looked for.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() { echo "design_test: $case: $*" >&2; failed=1; }

# Each case: the text, the status wanted, and what the refusal must name.
while IFS='|' read -r case text want named; do
    printf '%s\n' "$text" >"$work/text.md"
    status=0
    tools/check-design "$work/text.md" >"$work/out" 2>"$work/err" || status=$?
    [ "$status" = "$want" ] || fail "status $status, not $want: $(cat "$work/err")"
    if [ -n "$named" ] && ! grep -qF "names $named," "$work/err"; then
        fail "the refusal does not name $named: $(cat "$work/err")"
    fi
done <<'EOF_CASES'
what exists|`src/host/host.h`, `tests/dos/`, `tools/test-*`, `sgr.*`, `posix/`, `WriteLastTimeFile`, `CreateFileW` and `RunSequence()`|0|
commands, options and builds|`tools/test-all gcc dos`, `--strip`, `build/default/dovrin`, `O_NOFOLLOW`, `fsync`|0|
a path from the top that is not there|the writer in `src/record/writer.cpp`|1|src/record/writer.cpp
a folder that is not there|the tests in `tests/macos/`|1|tests/macos/
a glob that matches nothing|the scripts `tools/check-*.py`|1|tools/check-*.py
a bare file name that is not there|its header, `writer.h`|1|writer.h
a function that is not there|the order of `WriteRecordFile`|1|WriteRecordFile
a call that is not there|it calls `renameat2()` first|1|renameat2()
EOF_CASES

[ "$failed" -eq 0 ] || exit 1
echo "check-design: the files and functions a text names passed where they exist, refused and named where not"
