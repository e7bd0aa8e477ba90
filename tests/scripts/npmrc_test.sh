#!/usr/bin/env bash
# tests/dos/install_emulators.sh with the real npm, whose registry is set only in npm's global
# configuration file: a package of the test's own, served on 127.0.0.1, is installed from that
# registry into the prefix, which --prefix alone would not do (it moves the global file into the
# prefix, where there is none).
set -euo pipefail
cd "$(dirname "$0")/../.."
work=$(mktemp -d)
server=
trap '[ -z "$server" ] || kill "$server"; rm -rf "$work"' EXIT
fail() { echo "npmrc_test: $*" >&2; exit 1; }

name=dovrin-npmrc-probe
mkdir -p "$work/package/package" "$work/www" "$work/global/etc" "$work/home"
printf '{"name": "%s", "version": "1.0.0"}\n' "$name" >"$work/package/package/package.json"
echo 'module.exports = "from the registry of the global npmrc";' >"$work/package/package/index.js"
tar -C "$work/package" -czf "$work/www/$name-1.0.0.tgz" package

. tests/scripts/serve.bash
serve "$work/www" "$work"
registry=http://127.0.0.1:$port/
tarball=$work/www/$name-1.0.0.tgz
integrity=$(node -e 'const c = require("node:crypto"), f = require("node:fs");
    process.stdout.write("sha512-" + c.createHash("sha512").update(f.readFileSync(process.argv[1])).digest("base64"))' "$tarball")
cat >"$work/www/$name" <<EOF
{"name": "$name", "dist-tags": {"latest": "1.0.0"}, "versions": {"1.0.0": {"name": "$name",
 "version": "1.0.0", "dist": {"tarball": "${registry}$name-1.0.0.tgz",
 "shasum": "$(sha1sum "$tarball" | cut -d' ' -f1)", "integrity": "$integrity"}}}}
EOF

# The registry lives in the global npmrc alone: npm finds that file under its prefix, here set
# as the system's would be, and neither the user's npmrc nor the environment names a registry.
printf 'registry=%s\nfetch-retries=0\n' "$registry" >"$work/global/etc/npmrc"
npm=$(command -v npm)
status=0
env -i PATH="$PATH" HOME="$work/home" npm_config_prefix="$work/global" \
    timeout 60 tests/dos/install_emulators.sh "$npm" "$work/prefix" "$name@1.0.0" >"$work/out" 2>&1 ||
    status=$?
[ "$status" -eq 0 ] || fail "the install failed with status $status: $(cat "$work/out")"
grep -q "\"GET /$name-1.0.0.tgz " "$work/server.log" ||
    fail "the package did not come from the global npmrc's registry: $(cat "$work/server.log")"
[ "$(node -p "require('$work/prefix/node_modules/$name')")" = "from the registry of the global npmrc" ] ||
    fail "the prefix does not hold the package served"
echo "the old-CPU tests' npm install uses the registry set in npm's global configuration file"
