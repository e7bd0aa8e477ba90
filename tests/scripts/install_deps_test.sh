#!/usr/bin/env bash
# tools/install-test-deps as a user who is not root (as nobody, when the test runs as root), from
# a copy of the clone, with a PATH of the commands it needs and no sudo, and a dpkg-query of the
# test's own that reports the packages of each case as installed. Without sudo it names the
# missing packages, says that it must run as root, installs nothing and fails; with sudo (the
# test's own, which records what it is asked) it installs just the missing ones behind sudo;
# with nothing missing it needs neither, and goes on to the floppy.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/needs.bash
[ "$(id -u)" -ne 0 ] || needs setpriv util-linux
needs_met
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work" # for nobody
# A copy of the floppy that nobody may read, wherever the tests' own is.
floppy=$work/freedos-boot-1440k.img
install -m 644 "$(tools/freedos-floppy)" "$floppy"

mkdir -p "$work/clone/tools" "$work/bin" "$work/home"
mkdir -m 777 "$work/records"
cp tools/install-test-deps tools/freedos-floppy "$work/clone/tools/"
for command in bash env dirname id grep sed cut sha256sum realpath; do
    ln -s "$(command -v "$command")" "$work/bin/$command"
done
cat >"$work/bin/dpkg-query" <<EOF
#!/bin/sh
# Installed: the packages named in $work/installed, or all where it holds a *.
for package; do :; done
grep -q -x -F -e "\$package" -e '*' "$work/installed" || exit 1
printf 'install ok installed'
EOF
# This machine's architecture, with i386 added, as Windows' 32-bit tests need it.
cat >"$work/bin/dpkg" <<'EOF'
#!/bin/sh
case "$1" in
--print-architecture) echo amd64 ;;
--print-foreign-architectures) echo i386 ;;
*) exit 1 ;;
esac
EOF
for command in apt-get sudo; do
    printf '#!/bin/sh\necho "$*" >>%s/records/%s\n' "$work" "$command" >"$work/bin/$command"
done
echo 'exec "$@"' >>"$work/bin/sudo"
chmod 755 "$work/bin/dpkg" "$work/bin/dpkg-query" "$work/bin/apt-get" "$work/bin/sudo"
mkdir "$work/no-sudo"
for command in "$work/bin"/*; do
    [ "$(basename "$command")" = sudo ] || ln -s "$command" "$work/no-sudo/"
done

failed=0
fail() { echo "install_deps_test: $case: $*" >&2; failed=1; }

# run BIN: install-test-deps of the copy, as a user who is not root, with only the commands in
# BIN; its output in $out and $err, its status in $status, what apt-get and sudo were asked in
# $apt and $sudo.
run() {
    local as=()
    [ "$(id -u)" -ne 0 ] || as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    rm -f "$work/records"/*
    status=0
    "${as[@]}" env -i PATH="$1" HOME="$work/home" DOVRIN_FREEDOS_IMAGE="$floppy" \
        "$work/clone/tools/install-test-deps" >"$work/out" 2>"$work/err" </dev/null || status=$?
    out=$(cat "$work/out")
    err=$(cat "$work/err")
    apt=$(cat "$work/records/apt-get" 2>/dev/null || true)
    sudo=$(cat "$work/records/sudo" 2>/dev/null || true)
}
printf 'cmake\nclang\n' >"$work/installed"
wanted=" make g++ clang-tidy "    # a few of those missing, with blanks around them
installed=" cmake | clang "       # never named

case="a user without sudo, packages missing"
run "$work/no-sudo"
[ "$status" -eq 1 ] || fail "status $status"
[[ " $err " == *"$wanted"* && " $err " == *" g++-multilib "* && " $err " == *" wine "* ]] ||
    fail "does not name the missing packages: $err"
! grep -q -E -e "$installed" <<<" $err " || fail "names an installed package: $err"
[[ "$err" == *"run tools/install-test-deps as root (or with sudo)"* ]] || fail "does not say it needs root: $err"
[[ "$err" != *"command not found"* ]] || fail "$err"
[ -z "$apt$sudo$out" ] || fail "went on: apt-get \"$apt\", printed \"$out\""

case="a user with sudo, packages missing"
run "$work/bin"
[ "$status" -eq 0 ] || fail "status $status: $err"
[ "$(head -n 1 <<<"$sudo")" = "apt-get update -qq" ] || fail "sudo was asked \"$sudo\""
install=$(sed -n 2p <<<"$sudo")
[[ "$install" == "apt-get install -y -qq make g++ "* && " $install " == *"$wanted"* ]] ||
    fail "sudo was asked \"$install\""
! grep -q -E -e "$installed" <<<" $install " || fail "installs what is installed: $install"
[ "$apt" = "$(sed "s/^apt-get //" <<<"$sudo")" ] || fail "apt-get was asked \"$apt\", not what sudo was"
[ "$out" = "install-test-deps: the FreeDOS boot floppy is $floppy" ] || fail "printed \"$out\""

case="a user without sudo, nothing missing"
echo '*' >"$work/installed"
run "$work/no-sudo"
[ "$status" -eq 0 ] && [ -z "$err$apt" ] || fail "status $status, apt-get \"$apt\": $err"
[ "$out" = "install-test-deps: the FreeDOS boot floppy is $floppy" ] || fail "printed \"$out\""

[ "$failed" -eq 0 ] || exit 1
echo "install-test-deps as a user: without sudo names what is missing and fails; with sudo installs only that"
