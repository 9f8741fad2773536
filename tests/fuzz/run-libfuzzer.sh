#!/bin/sh
# Longer, coverage-guided fuzzing of the readers in process, on demand:
#   sh tests/fuzz/run-libfuzzer.sh [SECONDS-PER-TARGET] ["TARGET..."]
# Builds every target with clang's libFuzzer, AddressSanitizer and UBSan into build-fuzz/ and
# runs each for the given time (default 60 s); findings are left in build-fuzz/<target>/.
set -eu
seconds=${1:-60}
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$root/build-fuzz
command -v clang++ >/dev/null || { echo "clang++ is needed: apt-get install clang" >&2; exit 2; }
mkdir -p "$out"
sources=$(ls "$root"/axt/*.cpp "$root"/platform/*/*.cpp | grep -v '/axt/entry.cpp$')
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I$root"
targets=${2:-"channel_file key_script help_file axt_cfg eeprom_image plan_files"}
for target in $targets; do
    echo "== $target"
    bin=$out/fuzz_$target
    # shellcheck disable=SC2086
    clang++ $flags -o "$bin" "$root/tests/fuzz/libfuzzer/$target.cpp" $sources -lncursesw -li2c -lpthread
    # Every target starts from valid inputs, so that the mutations begin past the first bytes.
    corpus=$out/$target/corpus
    mkdir -p "$corpus"
    seeds=$root/tests/fuzz/seeds/$target
    case $target in
        channel_file) cp "$root"/samples/*.txt "$root"/tests/fixtures/files/* "$seeds"/* "$corpus/" 2>/dev/null || true ;;
        help_file) cp "$root"/axt/help/* "$corpus/" ;;
        plan_files)  # the first byte chooses CSV, raw image or Intel HEX
            printf '\000Location,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq\r\n1,146.52,+,0.6,TSQL,88.5,100.0\r\n' \
                >"$corpus/csv"
            printf '\002:10030000A5000096FFFFFFFFFFFFFFFFFFFFFFFFB7\r\n:00000001FF\r\n' >"$corpus/hex" ;;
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
    # The whole output stays in fuzz.log; shown are the start from the seeds, the last
    # coverage figures, and any finding.
    (cd "$out/$target" && "$bin" -max_total_time="$seconds" -max_len=8192 corpus >fuzz.log 2>&1) || true
    grep -E '^#[0-9]+[[:space:]]+INITED' "$out/$target/fuzz.log" | tail -1
    grep -E '^#[0-9]+[[:space:]]' "$out/$target/fuzz.log" | tail -1
    grep -E '^Done|ERROR|SUMMARY|deadly signal' "$out/$target/fuzz.log" | tail -3
done
