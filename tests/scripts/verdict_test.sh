#!/usr/bin/env bash
# tools/test-all's verdict (tools/verdict.bash) on reports of the test's own: a GoogleTest report
# with one case skipped, as ctest wrote it (skipped-junit.xml), and the report ctest writes here
# when the old-CPU tests' set-up cannot install the npm package `emulators` because the registry
# is a port on 127.0.0.1 where nothing listens. As root a skip fails its check, as anyone else it
# is listed with its reason; a test not run for want of something fails it for anyone and is said
# with what is missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/needs.bash
needs npm npm cmake cmake python3 python3
needs_met
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
fail() { echo "verdict_test: $case: $*" >&2; failed=1; }

# The reports, each under a folder of its own, as each check's are under build/check/CHECK.
mkdir -p "$work/none" "$work/skipped/ci"
cp tests/scripts/skipped-junit.xml "$work/skipped/ci/junit.xml"

# A project of the real set-up and three tests that need it, as tests/CMakeLists.txt has them.
closed=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$work/project"
cat >"$work/project/CMakeLists.txt" <<EOF
cmake_minimum_required(VERSION 3.25)
project(report NONE)
enable_testing()
add_test(NAME dos_emulators_install COMMAND "$PWD/tests/dos/install_emulators.sh" "$(command -v npm)"
    "$work/npm" emulators@8.4.2)
set_tests_properties(dos_emulators_install PROPERTIES FIXTURES_SETUP dos_emulators)
foreach(cpu 8086 286 auto)
    add_test(NAME dos_cpu_\${cpu} COMMAND true)
    set_tests_properties(dos_cpu_\${cpu} PROPERTIES FIXTURES_REQUIRED dos_emulators)
endforeach()
EOF
unreachable=$work/npm-unreachable/build
cmake -S "$work/project" -B "$unreachable" >/dev/null
ctest_status=0
npm_config_registry="http://127.0.0.1:$closed/" npm_config_fetch_retries=0 npm_config_cache="$work/npm-cache" \
    timeout 120 ctest --test-dir "$unreachable" --verbose --output-junit "$unreachable/junit.xml" \
    >"$work/ctest.log" 2>&1 || ctest_status=$?
if [ "$ctest_status" -eq 0 ] || [ -e "$work/npm/node_modules/emulators" ]; then
    echo "verdict_test: npm installed the emulator from a registry that is not there:" >&2
    sed 's/^/| /' "$work/ctest.log" >&2
    exit 1
fi

# judge UID REPORTS STATUS LOG: what test-all would say of a check that exited with STATUS and
# left the reports under REPORTS and the log LOG, run by the user UID (as `id -u` tells it): the
# verdict, then each skipped test as "skip LINE" or, if it was for want of something, "want
# LINE", then the lines of the log that say what is missing as "said LINE". In $judged.
for uid in 0 65534; do
    mkdir "$work/id-$uid"
    printf '#!/bin/sh\n[ "$1" = -u ] && echo %s\n' "$uid" >"$work/id-$uid/id"
    chmod +x "$work/id-$uid/id"
done
judge() {
    judged=$(PATH="$work/id-$1:$PATH" bash -c '
        set -euo pipefail
        . tools/verdict.bash
        mapfile -t lines < <(skipped "$1")
        verdict "$2" "${lines[@]}"
        for line in "${lines[@]}"; do
            if wanting "$line"; then echo "want $line"; else echo "skip $line"; fi
        done
        missing "$3" | sed "s/^/said /"' judge "$2" "$3" "$4")
}

skip='skip FaultTest.RefusesADeviceFile: needs root, for a device file made with mknod'
said="the npm package \`emulators\` could not be installed (emulators@8.4.2 from the registry http://127.0.0.1:$closed/: ECONNREFUSED)"
# Each case: its name, the user, the reports, the check's status, and the first lines of what is
# judged: the verdict, then the skips; the lines after these must be about npm.
while IFS='|' read -r case uid reports status expected; do
    log=/dev/null
    [ "$reports" != npm-unreachable ] || log=$work/ctest.log
    judge "$uid" "$work/$reports" "$status" "$log"
    expected=${expected//\\n/$'\n'}
    expected=${expected//SKIP/$skip}
    [[ "$judged" == "$expected"* ]] || fail "judged \"$judged\", not \"$expected\""
    npm_lines=$(grep -c -F "$said" <<<"$judged" || true)
    if [ "$reports" = npm-unreachable ]; then
        # Each of the three tests says the cause, and the set-up's own line says it once more.
        for cpu in 8086 286 auto; do
            grep -q -F "want dos_cpu_$cpu: not run: $said" <<<"$judged" ||
                fail "dos_cpu_$cpu does not say why it was not run: $judged"
        done
        grep -q "^said missing: $said" <<<"$judged" || fail "what is missing is not said: $judged"
        [ "$npm_lines" = 4 ] || fail "npm's failure said $npm_lines times, not 4: $judged"
    else
        [ "$npm_lines" = 0 ] || fail "a report without npm's failure said it: $judged"
    fi
done <<EOF
as root, one test skipped|0|skipped|0|FAILED (as root, skipped 1)\nSKIP
as a user, one test skipped|65534|skipped|0|passed\nSKIP
as a user, one test skipped and one failed|65534|skipped|8|FAILED (8)\nSKIP
as root, nothing skipped|0|none|0|passed
npm unreachable, as a user|65534|npm-unreachable|$ctest_status|FAILED ($ctest_status)\nwant dos_cpu_8086: not run: the npm package
npm unreachable, as root|0|npm-unreachable|$ctest_status|FAILED ($ctest_status)\nwant dos_cpu_8086: not run: the npm package
npm unreachable, had ctest passed|65534|npm-unreachable|0|FAILED (not run for want of something: 3)\nwant
EOF

[ "$failed" -eq 0 ] || exit 1
echo "test-all's verdict: a skip fails a run as root and is listed otherwise; tests not run for want of the npm package \`emulators\` fail and say so"
