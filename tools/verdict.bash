# Sourced by tools/test-all: the verdict on a check, from its exit status and the JUnit reports
# its runs of ctest wrote, and what the last lines say was skipped or missing. Kept apart from
# test-all so that tests/scripts/verdict_test.sh can drive it with reports of its own.

# Root may do everything the tests do, so as root (as in CI) a skipped test fails its check.
verdict_root=0
[ "$(id -u)" -ne 0 ] || verdict_root=1

# skipped DIR: each test that a JUnit report under DIR did not run, one a line, with why:
# "NAME: REASON" for a test that skipped itself and gave a reason; "NAME: not run: WHAT" for
# one that ctest did not start because a set-up test it needs failed, WHAT being what that
# set-up said was missing, up to a "; " (or "SETUP failed" when it said nothing).
skipped() {
    find "$1" -name junit.xml -exec awk '
        /<testcase / {
            match($0, /name="[^"]*"/)
            name = substr($0, RSTART + 6, RLENGTH - 7)
            notrun = $0 ~ /status="notrun"/
            if (notrun) order[++count] = name
            why = ""
            needs = ""
            next
        }
        name == "" { next }
        { line = $0; sub(/^[ \t]*<system-out>/, "", line); sub(/<\/system-out>.*/, "", line) }
        line ~ /^missing: / && !(name in said) { said[name] = substr(line, 10) }
        notrun && line ~ /^Failed test dependencies: / { needs = substr(line, 27) }
        notrun && /: Skipped$/ { getline why; if (why ~ /^\[  SKIPPED/) why = "" }
        /<\/testcase>/ {
            if (notrun) { reason[name] = why; setups[name] = needs }
            name = ""
        }
        END {
            for (i = 1; i <= count; i++) {
                test = order[i]
                why = reason[test]
                if (setups[test] != "") {
                    n = split(setups[test], setup, " ")
                    why = setups[test] " failed"
                    for (j = 1; j <= n; j++) if (setup[j] in said) { why = said[setup[j]]; break }
                    sub(/; .*/, "", why) # the whole of it is said once, with what is missing
                    why = "not run: " why
                }
                print test (why == "" ? "" : ": " why)
            }
        }
    ' {} \; 2>/dev/null | sed "s/&lt;/</g; s/&gt;/>/g; s/&quot;/\"/g; s/&apos;/'/g; s/&amp;/\\&/g"
}

# wanting LINE: whether a line of `skipped` is a test that did not run for want of something
# (a dependency missing, or the set-up that installs it failed), which root would want as well.
wanting() {
    [[ "$1" == *": not run: "* || "$1" == *": missing: "* ]]
}

# verdict STATUS [SKIPPED...]: "passed", or "FAILED (why)", for a check that exited with STATUS
# and whose reports had the lines SKIPPED of `skipped`. A test that did not run for want of
# something fails its check for anyone; any other skip fails it as root only.
verdict() {
    local status=$1 line wanted=0
    shift
    for line in "$@"; do
        ! wanting "$line" || wanted=$((wanted + 1))
    done
    if [ "$status" -ne 0 ]; then
        echo "FAILED ($status)"
    elif [ "$wanted" -gt 0 ]; then
        echo "FAILED (not run for want of something: $wanted)"
    elif [ $# -gt 0 ] && [ "$verdict_root" -eq 1 ]; then
        echo "FAILED (as root, skipped $#)"
    else
        echo passed
    fi
}

# missing LOG: the lines of a check's LOG that say what is missing (as ctest --verbose shows
# them, too), each once.
missing() {
    sed -n -E 's/^([0-9]+: )?[[:space:]]*(missing: )/\2/p' "$1" | awk '!seen[$0]++'
}
