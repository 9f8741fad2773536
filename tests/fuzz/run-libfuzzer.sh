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
    mkdir -p "$out/$target/corpus"
    case $target in
        channel_file) cp "$root"/samples/*.txt "$root"/tests/fixtures/files/* "$out/$target/corpus/" 2>/dev/null || true ;;
        help_file) cp "$root"/axt/help/* "$out/$target/corpus/" ;;
        plan_files)  # the first byte chooses CSV, raw image or Intel HEX
            printf '\000Location,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq\r\n1,146.52,+,0.6,TSQL,88.5,100.0\r\n' \
                >"$out/$target/corpus/csv"
            printf '\002:10030000A5000096FFFFFFFFFFFFFFFFFFFFFFFFB7\r\n:00000001FF\r\n' >"$out/$target/corpus/hex" ;;
    esac
    (cd "$out/$target" && "$bin" -max_total_time="$seconds" -max_len=8192 corpus 2>&1 | tail -3)
done
