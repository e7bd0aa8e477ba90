#!/usr/bin/env bash
# The set-up of the old-CPU tests: installs the npm package PACKAGE (`emulators`, DOSBox-X for
# node) into PREFIX with NPM. When npm cannot, npm's own report goes out, then one line in the
# form tools/test-all lists at the end: what is missing, from where, and npm's error code.
#   install_emulators.sh NPM PREFIX PACKAGE
set -uo pipefail
npm=$1 prefix=$2 package=$3
# --prefix moves npm's global configuration file into PREFIX, so that a certificate authority,
# proxy or registry set in the system's npmrc would be lost: the file is named as npm finds it
# before the prefix is given.
globalconfig=$("$npm" config get globalconfig 2>/dev/null) || globalconfig=
if output=$("$npm" install --no-save --no-package-lock --no-audit --no-fund --loglevel=error \
    ${globalconfig:+--globalconfig "$globalconfig"} --prefix "$prefix" "$package" 2>&1); then
    exit 0
fi
printf '%s\n' "$output"
code=$(sed -n -E 's/^npm (ERR!|error) code //p' <<<"$output" | head -n 1)
registry=$("$npm" config get registry 2>/dev/null)
echo "missing: the npm package \`emulators\` could not be installed ($package from the registry" \
    "${registry:-npm uses}: ${code:-npm failed}); the tests on old CPUs install it at test time" \
    "(npm_config_registry names another registry)"
exit 1
