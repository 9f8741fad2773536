#!/bin/sh
# Fails when a test's name is too long for the line ctest prints for it to fit 120 columns.
# That line is "NNN/NNN Test #NNN: NAME ...   Passed  123.45 sec": the counts as wide as the
# number of tests, the name padded with dots to the longest name and four more, then a
# 21-column verdict and time. Only lists the tests (ctest -N), so it runs none of them.
# Usage: check-test-names.sh CTEST BUILD_DIR
ctest=$1
build=$2
listing=$("$ctest" --test-dir "$build" -N) || exit 1
printf '%s\n' "$listing" | sed -n 's/^ *Test  *#[0-9]*: //p' | awk '
    { name[NR] = $0 }
    END {
        if (NR == 0) { print "ctest lists no tests"; exit 1 }
        digits = length(NR "")
        bound = 120 - (3 * digits + 10) - 4 - 21
        for (i = 1; i <= NR; ++i)
            if (length(name[i]) > bound) { print length(name[i]) ": " name[i]; ++long }
        if (long) {
            print long " of " NR " test names are longer than " bound " characters"
            exit 1
        }
    }'
