#!/bin/sh
# One bounded libFuzzer run of one reader's target:
#   run.sh FUZZER TARGET SECONDS SOURCE-TREE WORK-FOLDER
# AXT_FUZZ_SECONDS, when set, replaces SECONDS.
# The run starts from the target's seeds and the inputs kept in tests/fuzz/findings/TARGET,
# in a corpus made afresh in WORK-FOLDER/TARGET. A finding fails the run: its input is left
# in WORK-FOLDER/TARGET, with the line that keeps it as a fixture (replayed by every build).
set -eu
fuzzer=$1 target=$2 seconds=${AXT_FUZZ_SECONDS:-$3} src=$4 work=$5
out=$work/$target
corpus=$out/corpus
rm -rf "$out"
mkdir -p "$corpus"
seeds=$src/tests/fuzz/seeds/$target
findings=$src/tests/fuzz/findings/$target
case $target in
    channel_file) cp "$src"/samples/*.txt "$src"/tests/fixtures/files/* "$seeds"/* "$corpus/" ;;
    help_file) cp "$src"/axt/help/* "$corpus/" ;;
    eeprom_image)
        # The target's input: a byte that picks the capacity, then the memory from the
        # information block (0x300) on.
        for image in "$seeds"/*.bin; do
            size=$(wc -c <"$image")
            { printf "\\$(printf '%03o' $(( (size - 1024) / 256 )))"; tail -c +769 "$image"; } \
                >"$corpus/$(basename "$image")"
        done ;;
    *) cp "$seeds"/* "$corpus/" ;;
esac
if [ -d "$findings" ]; then cp "$findings"/* "$corpus/"; fi

# The whole output stays in fuzz.log; shown are the start from the seeds, the last coverage
# figures, and any finding.
status=0
(cd "$out" && "$fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$out/" corpus >fuzz.log 2>&1) || status=$?
grep -E '^#[0-9]+[[:space:]]+INITED' "$out/fuzz.log" | tail -1 || true
grep -E '^#[0-9]+[[:space:]]+(DONE|pulse|NEW|REDUCE)' "$out/fuzz.log" | tail -1 || true
if [ "$status" -ne 0 ]; then
    grep -E -A12 'ERROR|deadly signal|runtime error' "$out/fuzz.log" | head -40 || true
    for found in "$out"/crash-* "$out"/leak-* "$out"/timeout-* "$out"/oom-*; do
        [ -e "$found" ] || continue
        echo "finding: $found"
        echo "  kept as a fixture with: cp '$found' '$findings/'"
    done
    echo "$target: libFuzzer stopped with status $status (log: $out/fuzz.log)"
    exit 1
fi
echo "$target: no finding in $seconds s"
