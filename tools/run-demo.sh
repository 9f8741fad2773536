#!/bin/sh
# Starts axt in a scratch folder of the build tree, build/demo/, with a simulated radio on each
# of LPT1..LPT3 and the sample channel file. Everything the demo keeps stays in that folder:
# clock.dat, saved files, the radios' memories, the port chosen (AXT.CFG beside the demo's own
# links to the programs) and the backups and settings of the XDG folders.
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
mkdir -p "$demo/program"
# The demo's program folder: hard links to the built files (copies across file systems), so
# the port chosen in Options is written here and not beside the programs of the build.
for f in axt axt-cli calibra ORLUNEKT.HLP HYPE; do
    ln -f "$build/bin/$f" "$demo/program/$f" 2>/dev/null || cp -f "$build/bin/$f" "$demo/program/$f"
done
sample=""
if [ -f "$root/samples/club.txt" ]; then
    [ -f "$demo/club.txt" ] || cp "$root/samples/club.txt" "$demo/club.txt"
    sample=club.txt
fi
cd "$demo"
AXT_LPT1="sim:$demo/radio.bin"
AXT_LPT2="sim:$demo/radio2.bin"
AXT_LPT3="sim:$demo/radio3.bin"
XDG_CONFIG_HOME=$demo/config
XDG_DATA_HOME=$demo/data
XDG_STATE_HOME=$demo/state
export AXT_LPT1 AXT_LPT2 AXT_LPT3 XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME
exec "$demo/program/axt" $sample
