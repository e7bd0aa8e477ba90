# Sourced by the script tests that need a server: serve DIR WORK starts an HTTP server of the
# test's own on 127.0.0.1 for the files in DIR, its log of requests in WORK/server.log, and sets
# `server` (its process id, which the test's exit trap ends) and `port`, or fails.
serve() {
    # The server's output files made first: the background job opens them when it gets to it,
    # and a read before then would end the test (set -e).
    : >"$2/server.out"
    : >"$2/server.log"
    python3 -u -m http.server --bind 127.0.0.1 --directory "$1" 0 >"$2/server.out" 2>"$2/server.log" &
    server=$!
    for _ in $(seq 100); do
        port=$(sed -n 's/^Serving HTTP on 127\.0\.0\.1 port \([0-9]*\).*/\1/p' "$2/server.out")
        [ -z "$port" ] || return 0
        sleep 0.1
    done
    echo "$(basename "$0"): the HTTP server did not start: $(cat "$2/server.log")" >&2
    return 1
}
