# Sourced by the scripts that run tests, before they build anything: `needs COMMAND PACKAGE ...`
# notes each COMMAND that is not found, with the Debian package that has it, and `needs_met`
# then fails, saying on its last lines what is missing and how to get it, when anything is.
needs_missing=()

needs() {
    while [ $# -ge 2 ]; do
        # mkfs.fat and the like sit in sbin, which a user's PATH may leave out.
        PATH=$PATH:/usr/sbin:/sbin command -v "$1" >/dev/null ||
            needs_missing+=("missing: $1, from the Debian package $2 (tools/install-test-deps installs it)")
        shift 2
    done
}

# needs_floppy: the FreeDOS boot floppy, where tools/freedos-floppy looks.
needs_floppy() {
    local said
    said=$(tools/freedos-floppy 2>&1 >/dev/null) || needs_missing+=("$said")
}

needs_met() {
    [ ${#needs_missing[@]} -eq 0 ] && return 0
    printf '%s\n' "${needs_missing[@]}" >&2
    return 1
}
