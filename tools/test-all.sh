#!/bin/sh
# Runs the tests of each build named before "--", then prints one verdict line over all of
# them; the builds named after "--" were compiled with every warning an error, so reaching
# here means they are clean, and of those a BUILD:LABEL runs the tests of that label.
# Usage: sh tools/test-all.sh BUILD... [-- COMPILED_ONLY[:LABEL]...]
jobs=${JOBS:-2}
tested=0
counts=""
failures=""
# run_tests BUILD [LABEL]: the build's tests (those of LABEL only, when given); sets total,
# and adds to failures what failed.
run_tests() {
    build=$1
    echo "== tests: $build${2:+, $2} =="
    log=$build/test-all.log
    (cd "$build" && ctest --output-on-failure -j "$jobs" ${2:+-L "$2"}; echo $? >test-all.status) 2>&1 |
        tee "$log"
    total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
    failed=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
    status=$(cat "$build/test-all.status" 2>/dev/null)
    if [ "$status" != 0 ] || [ "${failed:-1}" != 0 ]; then
        failures="${failures:+$failures; }$build${2:+ ($2)}: ${failed:-?} of ${total:-?} failed"
    fi
}
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    run_tests "$1"
    shift
    tested=$((tested + 1))
    case " $counts " in *" ${total:-0} "*) ;; *) counts="${counts:+$counts and }${total:-0}" ;; esac
done
[ "${1-}" = "--" ] && shift
clean=""
for entry in "$@"; do
    build=${entry%%:*}
    part="$(basename "$build" | sed 's/^build-//') build clean"
    if [ "$entry" != "$build" ]; then
        run_tests "$build" "${entry#*:}"
        part="$part, its ${total:-0} ${entry#*:} tests run"
    fi
    clean="${clean:+$clean; }$part"
done
builds="$tested build"
[ "$tested" -eq 1 ] || builds="${builds}s"
verdict="$builds tested, $counts tests each${clean:+; $clean}"
if [ -n "$failures" ]; then
    echo "make test: $verdict; FAILED: $failures"
    exit 1
fi
echo "make test: $verdict; all passed"
