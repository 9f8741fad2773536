#!/bin/sh
# Runs the tests of each build named before "--", then prints one verdict line over all of
# them; the builds named after "--" were compiled with every warning an error, so reaching
# here means they are clean.
# Usage: sh tools/test-all.sh BUILD... [-- COMPILED_ONLY...]
jobs=${JOBS:-2}
tested=0
counts=""
failures=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    build=$1
    shift
    echo "== tests: $build =="
    log=$build/test-all.log
    (cd "$build" && ctest --output-on-failure -j "$jobs"; echo $? >test-all.status) 2>&1 | tee "$log"
    total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n 1)
    failed=$(sed -n 's/.* \([0-9]*\) tests failed out of.*/\1/p' "$log" | tail -n 1)
    status=$(cat "$build/test-all.status" 2>/dev/null)
    tested=$((tested + 1))
    case " $counts " in *" ${total:-0} "*) ;; *) counts="${counts:+$counts and }${total:-0}" ;; esac
    if [ "$status" != 0 ] || [ "${failed:-1}" != 0 ]; then
        failures="${failures:+$failures; }$build: ${failed:-?} of ${total:-?} failed"
    fi
done
[ "${1-}" = "--" ] && shift
clean=""
for build in "$@"; do
    clean="${clean:+$clean, }$(basename "$build" | sed 's/^build-//') build clean"
done
builds="$tested build"
[ "$tested" -eq 1 ] || builds="${builds}s"
verdict="$builds tested, $counts tests each${clean:+; $clean}"
if [ -n "$failures" ]; then
    echo "make test: $verdict; FAILED: $failures"
    exit 1
fi
echo "make test: $verdict; all passed"
