#!/bin/sh
# Starts axt in a scratch folder of the build tree with LPT1 on a simulated radio and the
# sample channel file, so clock.dat and saved files stay out of the source tree.
# Usage: sh tools/run-demo.sh BUILD_DIR
set -e
build=${1:-build}
root=$(cd "$(dirname "$0")/.." && pwd)
case $build in
    /*) ;;
    *) build=$root/$build ;;
esac
if [ ! -x "$build/bin/axt" ]; then
    echo "error: $build/bin/axt not found; build it first (make)" >&2
    exit 1
fi
demo=$build/demo
mkdir -p "$demo"
sample=""
if [ -f "$root/samples/club.txt" ]; then
    [ -f "$demo/club.txt" ] || cp "$root/samples/club.txt" "$demo/club.txt"
    sample=club.txt
fi
cd "$demo"
AXT_LPT1="sim:$demo/radio.bin"
export AXT_LPT1
exec "$build/bin/axt" $sample
