#!/usr/bin/env bash
# Every script of tools/, bench/ and .ci/ answers --help with its usage at once: status 0, a
# first line "usage: ...", within seconds, and without building, installing or writing anything.
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
count=0
while IFS= read -r script; do
    count=$((count + 1))
    status=0
    DOVRIN_BUILDS="$work/builds" timeout 20 "$script" --help >"$work/out" 2>"$work/err" </dev/null ||
        status=$?
    first=$(head -n 1 "$work/out")
    if [ "$status" -ne 0 ] || [[ "$first" != "usage: $script"* ]] || [ -s "$work/err" ]; then
        echo "help_test: $script --help: status $status, first line \"$first\", errors: $(head -c 300 "$work/err")" >&2
        failed=1
    fi
    if [ -e "$work/builds" ]; then
        echo "help_test: $script --help built something in \$DOVRIN_BUILDS" >&2
        failed=1
        rm -rf "$work/builds"
    fi
done < <(find tools bench .ci -type f -perm -u+x | LC_ALL=C sort)
[ "$count" -gt 0 ] || { echo "help_test: found no scripts" >&2; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "--help: each of the $count scripts of tools/, bench/ and .ci/ gives its usage at once"
