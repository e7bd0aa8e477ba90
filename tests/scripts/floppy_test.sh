#!/usr/bin/env bash
# tools/freedos-floppy, from a copy of the clone with no test data beside it, against an HTTP
# server of the test's own on 127.0.0.1 that serves the floppy, a file that differs from it in
# one byte, and nothing: where it looks and in what order, the download kept only when its
# SHA-256 matches, and a refused or failed download that keeps nothing and says what to do.
set -euo pipefail
cd "$(dirname "$0")/../.."
floppy=$(tools/freedos-floppy) # the tests' own floppy, to serve
work=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server"; rm -rf "$work"' EXIT

mkdir -p "$work/clone/tools" "$work/www"
cp tools/freedos-floppy "$work/clone/tools/"
install -m 644 "$floppy" "$work/www/good.img"
install -m 644 "$floppy" "$work/www/bad.img"
printf '\xff' | dd of="$work/www/bad.img" bs=1 seek=100000 conv=notrunc status=none

. tests/scripts/serve.bash
serve "$work/www" "$work"
url=http://127.0.0.1:$port
# A port that nothing listens on: one the kernel gave a socket that is closed again.
closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

failed=0
fail() { echo "floppy_test: $case: $*" >&2; failed=1; }
requests() { grep -c '"GET ' "$work/server.log" || true; }

# run ARGS...: tools/freedos-floppy of the copy, with only the environment the case gives
# (`env` before it), its output in $out and $err and its status in $status.
run() {
    status=0
    (cd "$work" && env -i PATH="$PATH" "${env[@]}" clone/tools/freedos-floppy "$@") >"$work/out" \
        2>"$work/err" || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
}

# A fresh home and cache for each case.
fresh() {
    rm -rf "$work/home" "$work/cache" "$work/shared"
    mkdir -p "$work/home"
    env=(HOME="$work/home" XDG_CACHE_HOME="$work/cache" DOVRIN_FREEDOS_URL="$url/good.img")
}
cached=$work/cache/dovrin/freedos-boot-1440k.img

case="downloaded, checked and kept in the cache"
fresh
run --fetch
[ "$status" -eq 0 ] && [ "$out" = "$cached" ] || fail "status $status, printed \"$out\": $err"
cmp -s "$cached" "$floppy" || fail "the cache holds another file"
before=$(requests)
run
[ "$status" -eq 0 ] && [ "$out" = "$cached" ] || fail "not found again: $err"
run --fetch
[ "$(requests)" = "$before" ] || fail "downloaded again, though the cache has it"

case="the cache under HOME when XDG_CACHE_HOME is unset or relative"
for xdg in '' relative/cache; do
    fresh
    env=(HOME="$work/home" ${xdg:+XDG_CACHE_HOME=$xdg} DOVRIN_FREEDOS_URL="$url/good.img")
    run --fetch
    [ "$status" -eq 0 ] && [ "$out" = "$work/home/.cache/dovrin/freedos-boot-1440k.img" ] ||
        fail "XDG_CACHE_HOME=$xdg: status $status, printed \"$out\": $err"
done

# Each refused or failed download: status 1, what happened said, and nothing kept, not even
# the folder made for it.
for bad in "refused|$url/bad.img|refused what .* gave: its SHA-256 is .*; nothing was kept" \
    "not there|$url/absent.img|could not be downloaded from .*DOVRIN_FREEDOS_IMAGE" \
    "no server|http://127.0.0.1:$closed/good.img|could not be downloaded from .*DOVRIN_FREEDOS_IMAGE"; do
    IFS='|' read -r case address said <<<"$bad"
    fresh
    env+=(DOVRIN_FREEDOS_URL="$address")
    run --fetch
    [ "$status" -eq 1 ] || fail "status $status"
    [ -z "$out" ] || fail "printed \"$out\""
    grep -q -- "$said" "$work/err" || fail "said \"$err\""
    [ ! -e "$work/cache" ] || fail "kept $(find "$work/cache")"
done

case="the first place that has a file wins, and must hold the floppy"
fresh
mkdir -p "$work/cache/dovrin" "$work/shared/freedos"
cp "$work/www/bad.img" "$work/given.img"
install -m 644 "$floppy" "$work/shared/freedos/freedos-boot-1440k.img"
cp "$work/www/bad.img" "$cached"
run
[ "$status" -eq 0 ] && [ "$out" = "$work/shared/freedos/freedos-boot-1440k.img" ] ||
    fail "beside the clone: status $status, printed \"$out\": $err"
env+=(DOVRIN_FREEDOS_IMAGE="$work/given.img")
run --fetch
[ "$status" -eq 1 ] && [[ "$err" == "missing: the FreeDOS boot floppy: $work/given.img, named by DOVRIN_FREEDOS_IMAGE, is another file"* ]] ||
    fail "a wrong file named: status $status: $err"
install -m 644 "$floppy" "$work/given.img"
run
[ "$status" -eq 0 ] && [ "$out" = "$work/given.img" ] || fail "DOVRIN_FREEDOS_IMAGE: status $status: $err"
env[-1]=DOVRIN_FREEDOS_IMAGE=$work/none.img
run --fetch
[ "$status" -eq 1 ] && [[ "$err" == "missing: the FreeDOS boot floppy: DOVRIN_FREEDOS_IMAGE names $work/none.img"* ]] ||
    fail "a missing file named, not looked for elsewhere: status $status, printed \"$out\": $err"

case="a wrong file in the cache"
fresh
mkdir -p "$work/cache/dovrin"
cp "$work/www/bad.img" "$cached"
run
[ "$status" -eq 1 ] && [[ "$err" == "missing: the FreeDOS boot floppy: "* ]] || fail "taken: status $status: $err"
run --fetch
[ "$status" -eq 0 ] && cmp -s "$cached" "$floppy" || fail "not replaced by --fetch: $err"

case="none has it, and no --fetch"
fresh
run
[ "$status" -eq 1 ] && [[ "$err" == "missing: the FreeDOS boot floppy freedos-boot-1440k.img, not in $work/shared/freedos/ or in $work/cache/dovrin/"*"tools/install-test-deps downloads it"*DOVRIN_FREEDOS_IMAGE* ]] ||
    fail "status $status: $err"

[ "$failed" -eq 0 ] || exit 1
echo "the FreeDOS floppy: found in its order, downloaded from 127.0.0.1 and checked; a mismatch and a failed download keep nothing"
