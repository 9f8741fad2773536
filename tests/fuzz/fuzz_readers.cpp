// Mutation fuzzer for the program's readers, run through the real binaries: each input is
// handed to axt the way an operator's file would be, and every run must end normally, within
// its time, without a sanitizer report, and without touching the input it was given.
//
//   fuzz_readers READER RUNS     READER: channel-file axt-cfg clock-dat help-file key-script
//                                        eeprom-image chirp-csv image-file hex-file log-file
// Environment: AXT_FUZZ_RUNS overrides RUNS, AXT_FUZZ_SEED fixes the random seed, AXT_BIN is
// the program directory, AXT_SRC the source tree (for the seeds).
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "axt/chirp.h"
#include "axt/image.h"
#include "platform/link/radio_image.h"
#include "tests/support/script_run.h"

namespace fs = std::filesystem;
using namespace testing_support;

namespace {

std::mt19937_64 rng;

std::size_t pick(std::size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

// Bytes the readers care about, so mutations hit their decisions more often than noise would.
const std::string interesting = std::string("\r\n\x1a\xb3 .+-:0123456789|%^@{}#\"!", 27) +
                                std::string("\x00\xff\x7f\x80", 4);

std::string mutate(std::string s, const std::vector<std::string>& seeds) {
    int rounds = 1 + static_cast<int>(pick(4));
    for (int r = 0; r < rounds; ++r) {
        switch (pick(8)) {
        case 0:  // flip a bit
            if (!s.empty()) s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
            break;
        case 1:  // set an interesting byte
            if (!s.empty()) s[pick(s.size())] = interesting[pick(interesting.size())];
            break;
        case 2:  // insert one
            s.insert(s.begin() + static_cast<long>(pick(s.size() + 1)), interesting[pick(interesting.size())]);
            break;
        case 3:  // delete a run
            if (!s.empty()) {
                std::size_t at = pick(s.size());
                s.erase(at, 1 + pick(std::min<std::size_t>(16, s.size() - at)));
            }
            break;
        case 4:  // duplicate a chunk
            if (!s.empty()) {
                std::size_t at = pick(s.size());
                std::string chunk = s.substr(at, 1 + pick(64));
                s.insert(pick(s.size() + 1), chunk);
            }
            break;
        case 5:  // truncate
            s.resize(pick(s.size() + 1));
            break;
        case 6: {  // splice with another seed
            const std::string& other = seeds[pick(seeds.size())];
            if (!other.empty()) s = s.substr(0, pick(s.size() + 1)) + other.substr(pick(other.size()));
            break;
        }
        default:  // random bytes
            for (int i = 0, n = 1 + static_cast<int>(pick(8)); i < n && !s.empty(); ++i)
                s[pick(s.size())] = static_cast<char>(pick(256));
        }
    }
    return s;
}

struct reader_setup {
    std::vector<std::string> seeds;
    // Prepares a run for one input: writes it where the program reads it, fills the options.
    std::function<void(const std::string& input, run_options& run)> place;
    // The file that holds the input during the run (checked unchanged afterwards), or empty.
    std::function<std::string()> input_path;
};

std::string program_copy;  // a private program directory for readers that live there
std::string program_copy_parent;

void make_program_copy() {
    program_copy_parent = make_temp_dir();
    program_copy = program_copy_parent + "/prog";
    fs::create_directories(program_copy);
    for (const char* f : {"axt", "calibra", "ORLUNEKT.HLP", "HYPE"})
        fs::copy_file(bin_dir() + "/" + f, program_copy + "/" + f, fs::copy_options::overwrite_existing);
}

std::vector<std::string> seeds_from(const std::vector<std::string>& paths) {
    std::vector<std::string> seeds;
    for (const auto& p : paths)
        if (file_exists(p)) seeds.push_back(read_file(p));
    if (seeds.empty()) seeds.push_back("");
    return seeds;
}

std::vector<std::string> files_in(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file()) out.push_back(e.path().string());
    return out;
}

// A table of every kind of channel, as a CHIRP CSV file, a raw image and Intel HEX; and a
// hand-made CSV file with the forms only other programs write.
std::vector<std::string> import_seeds(const std::string& reader) {
    axt::channel_plan plan = axt::blank_plan();
    const char* rows[] = {
        "  000   \xB3 146.5200  \xB3 +00.6000 \xB3 Tone  \xB3 100.0",
        "  007   \xB3 145.6125  \xB3 -00.6000 \xB3 T/TSQ \xB3  67.0",
        "  019   \xB3 999.9950  \xB3  00.0000 \xB3 None  \xB3 None ",
    };
    for (const char* row : rows) {
        const int n = std::atoi(row + 2);
        std::copy_n(row, axt::row_length, plan.rows[static_cast<std::size_t>(n)].begin());
    }
    if (reader == "chirp-csv")
        return {axt::chirp_csv(plan),
                "\xEF\xBB\xBF# list\r\nName,Tone,Frequency,Location,Duplex,Offset,cToneFreq,"
                "rToneFreq\r\n\"A, B\",TSQL,439.2 MHz,7,split,434.2,123.0,88.5\r\n"
                ",Cross,145612.5 kHz,8,off,0,88.5,88.5\r\n,DTCS,0,9,,,,\r\n"};
    axt::radio_image image = factory_radio_image(1024);
    std::string error;
    axt::encode_image(plan, image, error);
    if (reader == "hex-file") return {axt::intel_hex(image)};
    return {std::string(image.begin(), image.end())};
}

const char* quit_keys = "Esc Esc Esc Enter Esc A-x y Esc A-x y\n";

// Valid inputs of one reader, kept in the source tree for this fuzzer and the libFuzzer targets.
std::vector<std::string> seed_files(const std::string& target) {
    return files_in(src_dir() + "/tests/fuzz/seeds/" + target);
}

std::vector<std::string> with_seeds(std::vector<std::string> inline_seeds, const std::string& target) {
    for (const auto& p : seed_files(target)) inline_seeds.push_back(read_file(p));
    if (inline_seeds.empty()) inline_seeds.push_back("");
    return inline_seeds;
}

reader_setup setup_for(const std::string& reader, const std::string& work) {
    std::string src = src_dir();
    reader_setup s;
    if (reader == "channel-file") {
        auto paths = seed_files("channel_file");
        paths.push_back(src + "/samples/club.txt");
        for (const auto& p : files_in(src + "/tests/fixtures/files")) paths.push_back(p);
        s.seeds = seeds_from(paths);
        s.place = [work](const std::string& in, run_options& r) {
            write_file(work + "/CH.TXT", in);
            r.args = {"CH.TXT"};
            r.keys = quit_keys;
        };
        s.input_path = [work] { return work + "/CH.TXT"; };
    } else if (reader == "axt-cfg") {
        make_program_copy();
        s.seeds = with_seeds({"Default Printer Port: COM1\r\n", ""}, "axt_cfg");
        s.place = [](const std::string& in, run_options& r) {
            write_file(program_copy + "/AXT.CFG", in);
            r.program = program_copy + "/axt";
            r.keys = "{dump} A-x\n";
        };
        s.input_path = [] { return program_copy + "/AXT.CFG"; };
    } else if (reader == "clock-dat") {
        // calibra replaced by a script that prints the fuzzed report
        make_program_copy();
        s.seeds = {"Dhrystone benchmark\nExecute memory area 1000:0000 ->1000:FFFF\n"
                   "DHRYSTONE 30000 LOOPS\nRatio to the first PC9801 : 12.34\n",
                   "a:b:c: 1.00\r\n", "a:b:c:100.00\n", "a:b:c:  0.00\n", "::", ""};
        s.place = [](const std::string& in, run_options& r) {
            write_file(program_copy + "/report", in);
            write_file(program_copy + "/calibra", "#!/bin/sh\ncat \"$(dirname \"$0\")/report\"\n");
            ::chmod((program_copy + "/calibra").c_str(), 0755);
            r.program = program_copy + "/axt";
            r.keys = "A-x\n";
        };
        s.input_path = [] { return program_copy + "/report"; };
    } else if (reader == "help-file") {
        make_program_copy();
        s.seeds = seeds_from({src + "/axt/help/ORLUNEKT.HLP", src + "/axt/help/HYPE"});
        s.place = [](const std::string& in, run_options& r) {
            write_file(program_copy + "/ORLUNEKT.HLP", in);
            r.program = program_copy + "/axt";
            r.keys = "F1 Tab Tab Enter PgDn Down S-Tab Enter BS End Home Esc Esc F1 F1 Esc Esc "
                     "A-h i Esc Esc Esc A-x\n";
        };
        s.input_path = [] { return program_copy + "/ORLUNEKT.HLP"; };
    } else if (reader == "key-script") {
        // A mutated script may choose a printer port, and the program keeps it in AXT.CFG
        // beside itself: never in the program directory the other tests share.
        make_program_copy();
        s.seeds = with_seeds({}, "key_script");
        s.place = [](const std::string& in, run_options& r) {
            r.keys = in.empty() ? " " : in;  // an empty script still selects the scripted terminal
            r.program = program_copy + "/axt";
            std::error_code none_left;  // each run starts from the default port
            fs::remove(program_copy + "/AXT.CFG", none_left);
        };
        s.input_path = [work] { return std::string(); };
    } else if (reader == "eeprom-image") {
        // Radios of 20 and 100 channels, factory-fresh and programmed.
        s.seeds = with_seeds({}, "eeprom_image");
        s.place = [work](const std::string& in, run_options& r) {
            write_file(work + "/radio.bin", in);
            r.env["AXT_LPT1"] = "sim:" + work + "/radio.bin";
            r.env["AXT_TEST_CLOCK"] = "1";
            r.keys = "A-r r Enter Esc Enter Esc A-r i Enter Esc Esc A-x y Esc A-x y\n";
        };
        s.input_path = [] { return std::string(); };  // a Read stores nothing, but may be refused
    } else if (reader == "chirp-csv" || reader == "image-file" || reader == "hex-file") {
        // Files of other programs, opened from the command line as an operator would.
        s.seeds = import_seeds(reader);
        const std::string name = reader == "chirp-csv"    ? "PLAN.CSV"
                                 : reader == "image-file" ? "RADIO.BIN"
                                                          : "RADIO.HEX";
        s.place = [work, name](const std::string& in, run_options& r) {
            write_file(work + "/" + name, in);
            r.args = {name};
            r.keys = quit_keys;
        };
        s.input_path = [work, name] { return work + "/" + name; };
    } else if (reader == "log-file") {
        // The programming log, listed and checked by axt-cli in turn; the seeds are the
        // libFuzzer target's, without the byte that chooses its head.
        for (const std::string& seed : with_seeds({}, "log_file"))
            s.seeds.push_back(seed.empty() ? seed : seed.substr(1));
        const std::string state = work + "/state";
        s.place = [state](const std::string& in, run_options& r) {
            static int runs = 0;
            fs::create_directories(state + "/axt");
            ::chmod((state + "/axt").c_str(), 0700);
            write_file(state + "/axt/log", in);
            r.program = "axt-cli";
            r.args = ++runs % 2 ? std::vector<std::string>{"log"} : std::vector<std::string>{"log", "--verify"};
            r.env["XDG_STATE_HOME"] = state;
            r.env["XDG_DATA_HOME"] = state;
            r.env["XDG_CONFIG_HOME"] = state;
        };
        s.input_path = [state] { return state + "/axt/log"; };
    } else {
        std::cerr << "unknown reader " << reader << "\n";
        std::exit(2);
    }
    return s;
}

bool sanitizer_report(const std::string& err) {
    return err.find("AddressSanitizer") != std::string::npos ||
           err.find("runtime error:") != std::string::npos ||
           err.find("LeakSanitizer") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: fuzz_readers READER RUNS\n";
        return 2;
    }
    std::string reader = argv[1];
    int runs = std::atoi(argv[2]);
    if (const char* r = std::getenv("AXT_FUZZ_RUNS")) runs = std::atoi(r);
    std::uint64_t seed = std::random_device{}();
    if (const char* s = std::getenv("AXT_FUZZ_SEED")) seed = std::strtoull(s, nullptr, 10);
    rng.seed(seed);
    std::cout << reader << ": " << runs << " runs, seed " << seed << std::endl;

    // Sanitizer findings get exit statuses of their own, apart from the program's 0 to 3.
    setenv("ASAN_OPTIONS", "exitcode=86:detect_leaks=1", 1);
    setenv("UBSAN_OPTIONS", "exitcode=87:print_stacktrace=1", 1);

    std::string work = make_temp_dir();
    reader_setup setup = setup_for(reader, work);
    int failures = 0;
    std::map<int, int> statuses;  // how the runs ended, to show the inputs reached the reader
    for (int i = 0; i < runs; ++i) {
        const std::string& base = setup.seeds[pick(setup.seeds.size())];
        std::string input = i < static_cast<int>(setup.seeds.size()) ? setup.seeds[i] : mutate(base, setup.seeds);
        run_options options;
        options.cwd = work;
        options.timeout_seconds = 60;
        setup.place(input, options);
        run_result r = run_program(options);
        ++statuses[r.status];
        std::string path = setup.input_path();
        bool input_kept = path.empty() || read_file(path) == input;
        bool ok = !r.timed_out && r.status >= 0 && r.status <= 3 && !sanitizer_report(r.err) && input_kept;
        if (!ok) {
            ++failures;
            // Kept in the build folder: the work folder goes when the run ends.
            const char* build = std::getenv("AXT_BUILD");
            const std::string kept = std::string(build ? build : ".") + "/fuzz-failures";
            std::filesystem::create_directories(kept);
            const std::string keep = kept + "/" + reader + "-" + std::to_string(failures);
            write_file(keep, input);
            std::cout << "FAIL run " << i << ": status " << r.status << (r.timed_out ? " (hang)" : "")
                      << (input_kept ? "" : " (input changed)") << ", input kept in " << keep << "\n"
                      << r.err.substr(0, 2000) << std::endl;
            if (failures >= 3) break;
        }
    }
    std::cout << reader << ": exit statuses";
    for (const auto& [status, count] : statuses) std::cout << " " << status << " x" << count;
    std::cout << "\n" << reader << ": " << (failures ? "FAILED" : "ok") << std::endl;
    // The failing inputs stay with their folder; nothing else is left behind.
    if (!failures) fs::remove_all(work);
    if (!program_copy_parent.empty()) fs::remove_all(program_copy_parent);
    return failures ? 1 : 0;
}
