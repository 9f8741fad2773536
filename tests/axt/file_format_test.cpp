// The channel file through the real reader and writer: a table of small fixture files, each
// loaded with the open command's no-panel path, and the writer's bytes.
//
// No terminal is open here, so the kit's error box writes its message to standard error,
// which the cases capture.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/file.h"
#include "tests/support/script_run.h"

namespace fs = std::filesystem;
using testing_support::make_temp_dir;
using testing_support::read_file;
using testing_support::write_file;

namespace {

// Rows are spelled out in full because the tests compare whole 46-character strings. Counting from
// 0, the channel number sits at 2 to 4, the frequency at 10 to 17, the offset with its sign at 22
// to 29, the tone word from 33 and the CTCSS value in the last columns, with \xB3 bars at 8, 20,
// 31 and 39. The blank after each \xB3 also ends the hex escape; a digit placed there would be
// read as part of it.
const std::string row5 = "  005   \xB3 145.1250  \xB3 -00.6000 \xB3 Tone  \xB3  88.5";
const std::string row12 = "  012   \xB3 446.0000  \xB3  00.0000 \xB3 None  \xB3 None ";
const std::string row199 = "  199   \xB3 050.0250  \xB3 +01.0000 \xB3 T/TSQ \xB3 100.0";
const std::string heading = "Channel \xB3 Frequency \xB3  Offset  \xB3 Tone  \xB3 CTCSS";

// Found from this source file, so the fixtures are there however the test is started.
std::string fixture(const std::string& name) {
    // Two steps up from tests/axt/file_format_test.cpp give tests, so a name resolves to
    // tests/fixtures/files/name.
    return (fs::path(__FILE__).parent_path().parent_path() / "fixtures" / "files" / name).string();
}

std::string row_text(int ch) { return axt::channel_list[static_cast<std::size_t>(ch)].data(); }

// Column 10 holds the first digit of the frequency, so a blank there marks an unused row. The map
// keeps channel numbers as keys, which lets one comparison catch missing, extra, misplaced and
// altered rows.
std::map<int, std::string> filled_rows() {
    std::map<int, std::string> rows;
    for (int ch = 0; ch < axt::channel_count; ++ch)
        if (axt::channel_list[static_cast<std::size_t>(ch)][10] != ' ') rows[ch] = row_text(ch);
    return rows;
}

// Program state as a fresh start leaves it, with a previous file's name to tell apart.
void reset_state() {
    // The name, the two settings and the saved flag are globals that outlive a test case, so each
    // load starts from these known values. A refused file must leave the name and both settings
    // exactly as set here.
    std::strcpy(axt::filename, "PREVIOUS.CHN");
    std::strcpy(axt::filespec, "*.*");
    axt::lcd_display = 2;
    axt::write_protect = 1;
    axt::new_channel_list();
    // Column 10 is what filled_rows looks at, so channel 3 counts as filled until a load clears
    // the table.
    axt::channel_list[3][10] = 'x';  // something that a load must replace
    axt::is_saved = 1;
}

// Only ASCII letters change. It is applied to the whole path, folders included, because that is
// the form in which a successful load stores the name.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Opens the file as the command line does; returns what the error box said.
std::string open_and_capture(const std::string& path) {
    testing::internal::CaptureStderr();
    axt::open_file(path.c_str());
    return testing::internal::GetCapturedStderr();
}

// One fixture and its expected result. For a refused file only the message matters; the other
// fields are read just for files that load.
struct load_case {
    const char* file;
    const char* message;  // empty: loads
    std::map<int, std::string> rows;
    // These defaults are the opposite of the 2 and 1 set by reset_state, so a load that failed to
    // take the settings from the file would be noticed.
    int lcd = 1, protect = 2;
};

}  // namespace

TEST(ChannelFileReader, LoadsOrRefusesEachFixtureAsTheRulesSay) {
    // The cases keep pointers into this string, so it must outlive the table and stay unchanged.
    const std::string not_axt = "File Is Not An AXT Type File";
    const std::vector<load_case> cases = {
        {"three_channels.chn", "", {{5, row5}, {12, row12}, {199, row199}}},
        {"three_channels_lf.chn", "", {{5, row5}, {12, row12}, {199, row199}}},
        {"ctrl_z_end.chn", "", {{5, row5}}},
        {"header_only.chn", "", {}, 2, 1},
        {"value_prefixes.chn", "", {{5, row5}}, 1, 2},
        {"blank_row_with_end.chn", "", {{5, row5}}},
        {"blank_row_without_end.chn", "", {{5, row5}}},
        {"unchecked_columns.chn", "", {{5, row5}}},
        {"offset_space_sign.chn",
         "",
         {{5, "  005   \xB3 145.1250  \xB3  00.6000 \xB3 None  \xB3 None "}}},
        {"offset_plus_20.chn",
         "",
         {{5, "  005   \xB3 145.1250  \xB3 +20.0000 \xB3 None  \xB3 None "}}},
        {"tone_and_none.chn",
         "",
         {{5, "  005   \xB3 145.1250  \xB3  00.0000 \xB3 Tone  \xB3  67.0"},
          {6, "  006   \xB3 145.1250  \xB3  00.0000 \xB3 None  \xB3 None "}}},
        {"heading_screen_order.chn", not_axt.c_str(), {}},
        {"three_lines.chn", not_axt.c_str(), {}},
        {"lcd_unknown.chn", not_axt.c_str(), {}},
        {"protect_unknown.chn", not_axt.c_str(), {}},
        {"channel_twice.chn", "Channels Found Out Of Sequence; Line 6", {}},
        {"channel_descending.chn", "Channels Found Out Of Sequence; Line 6", {}},
        {"channel_250.chn", "Channel Number Found Greater Than 199; Line 5", {}},
        {"channel_digit_run.chn", "Channel Number Found Greater Than 199; Line 5", {}},
        {"channel_short.chn", "Bad Channel Number; Line 6", {}},
        {"empty_line_after_last.chn", "Bad Channel Number; Line 6", {}},
        {"long_line.chn", "Bad Channel Number; Line 6", {}},
        {"frequency_1225.chn", "Illegal Frequency; Line 5", {}},
        {"frequency_range.chn", "Illegal Frequency; Line 5", {}},
        {"frequency_step_30.chn", "Bad Frequency; Line 5", {}},
        {"frequency_missing.chn", "Bad Frequency; Line 5", {}},
        {"offset_step_30.chn", "Bad Offset; Line 5", {}},
        {"offset_missing.chn", "Bad Offset; Line 5", {}},
        {"offset_combination.chn", "Illegal Frequency/Offset Combination; Line 5", {}},
        {"ctcss_bad.chn", "Bad CTCSS; Line 5", {}},
        {"tone_bad.chn", "Bad Tone; Line 5", {}},
        {"fault_on_line_9.chn", "Illegal Frequency; Line 9", {}},
        {"missing.chn", "File Not Found or Cannot Open File", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Without a fresh start, rows or a name left by the previous fixture could make this one
        // pass or fail wrongly.
        reset_state();
        const std::string said = open_and_capture(fixture(c.file));
        // The flag was 1 before the load, so this holds both outcomes to the same rule: neither a
        // load nor a refusal marks the table as changed.
        EXPECT_EQ(axt::is_saved, 1);
        if (*c.message == '\0') {
            EXPECT_EQ(said, "");
            EXPECT_EQ(filled_rows(), c.rows);
            EXPECT_EQ(std::string(axt::filename), upper(fixture(c.file)));
            EXPECT_EQ(axt::lcd_display, c.lcd);
            EXPECT_EQ(axt::write_protect, c.protect);
        } else {
            // The comparison is exact, so a second message after the first would fail too.
            EXPECT_EQ(said, std::string(c.message) + "\n");
            // A refusal still costs the operator the rows that were in the table: the mark on
            // channel 3 must be gone, while the name and the settings checked below survive.
            EXPECT_TRUE(filled_rows().empty()) << "a refused file leaves the table blank";
            EXPECT_STREQ(axt::filename, "PREVIOUS.CHN");
            EXPECT_EQ(axt::lcd_display, 2);
            EXPECT_EQ(axt::write_protect, 1);
        }
    }
}

// A blank row's unchecked first two columns are not taken into the table, whose blank rows
// always begin with two blanks.
TEST(ChannelFileReader, BlankRowsLoadAsTheBlankRowOfTheirNumber) {
    const std::string blank7 = "  007   \xB3           \xB3          \xB3       \xB3      ";
    reset_state();
    EXPECT_EQ(open_and_capture(fixture("blank_row_without_end.chn")), "");
    EXPECT_EQ(row_text(7), blank7);

    const std::string path = make_temp_dir() + "/B.CHN";
    const std::string header = read_file(fixture("header_only.chn"));
    // The row is rebuilt with a bar and an x in place of its first two blanks; substr(2) resumes
    // at the 007. The reader must accept the line yet store the row with its blanks.
    write_file(path, header + "\xB3x" + blank7.substr(2) + "\r\n");
    reset_state();
    EXPECT_EQ(open_and_capture(path), "");
    EXPECT_EQ(row_text(7), blank7);
    // Channel 7 must count as unused, and the mark that reset_state put on channel 3 must be gone.
    EXPECT_TRUE(filled_rows().empty());
}

TEST(ChannelFileWriter, WritesTheHeaderAndEveryFilledRowWithCrLf) {
    const std::string dir = make_temp_dir();
    reset_state();
    // Both settings differ from those of reset_state and have to match the header of the fixture
    // that the output is compared with.
    axt::lcd_display = 1;
    axt::write_protect = 2;
    std::strcpy(axt::channel_list[5].data(), row5.c_str());
    std::strcpy(axt::channel_list[12].data(), row12.c_str());
    std::strcpy(axt::channel_list[199].data(), row199.c_str());
    // This takes out the mark that reset_state left, which would otherwise make channel 3 a filled
    // row and add a line to the file.
    axt::channel_list[3][10] = ' ';
    axt::is_saved = 0;
    std::snprintf(axt::filename, sizeof axt::filename, "%s/OUT.CHN", dir.c_str());
    EXPECT_EQ(axt::save_it(), 1);
    EXPECT_EQ(axt::is_saved, 1);
    const std::string written = read_file(dir + "/OUT.CHN");
    EXPECT_EQ(written, read_file(fixture("three_channels.chn")));
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");

    // Any value but 1 is written as the second choice and reads back as 2.
    axt::new_channel_list();
    axt::lcd_display = 7;
    axt::write_protect = 0;
    ASSERT_EQ(axt::save_it(), 1);
    // With no filled rows the file is just its four header lines, so blank rows are not written.
    EXPECT_EQ(read_file(dir + "/OUT.CHN"),
              "LCD Display: Frequency\r\nProtect: No\r\n\r\n" + heading + "\r\n");
    reset_state();
    EXPECT_EQ(open_and_capture(dir + "/OUT.CHN"), "");
    EXPECT_EQ(axt::lcd_display, 2);
    EXPECT_EQ(axt::write_protect, 2);
    EXPECT_TRUE(filled_rows().empty());
}

// Every row the edit panel can make, the blank-signed offsets it keeps included, loads again.
TEST(ChannelFileWriter, EveryRowTheEditRulesAcceptLoadsAgain) {
    const std::string dir = make_temp_dir();
    std::snprintf(axt::filename, sizeof axt::filename, "%s/ALL.CHN", dir.c_str());
    // The lists cover each of the four step endings, 00, 25, 50 and 75, and offsets signed with a
    // blank, plus or minus. Pairs that the rules reject are skipped below, so the lists may hold
    // such combinations.
    const std::vector<std::string> frequencies = {"010.0000", "145.1250", "146.9875",
                                                  "440.0050", "999.9950", "050.0250"};
    const std::vector<std::string> offsets = {" 00.0000", " 00.6000", "+00.6000", "-00.6000",
                                              "-15.9950", "+15.9950", " 05.0000", "-10.0000",
                                              "+00.0125", "-00.0075"};
    // Frequencies and signed offsets are both eight characters long, so the last two digits start
    // at 6 in either: 145.1250 gives 50 and code 3, -00.0075 gives 75 and code 4.
    auto step_code = [](const std::string& text) {
        const std::string last = text.substr(6);
        return last == "00" ? 1 : last == "25" ? 2 : last == "50" ? 3 : 4;
    };
    // Whole and fractional digits are passed as separate integers: 145.1250 becomes 145 and 1250,
    // and +00.6000 becomes 0 and 6000. The offset's sign travels apart from them as offset[0].
    auto value = [](const std::string& text, std::size_t pos, std::size_t len) {
        return static_cast<std::uint16_t>(std::stoi(text.substr(pos, len)));
    };
    std::map<int, std::string> expected;
    int ch = 0;
    axt::new_channel_list();
    for (const auto& frequency : frequencies) {
        for (const auto& offset : offsets) {
            // Six frequencies by ten offsets, three channels apart, end at channel 177 at the
            // latest; the test guards the index if the lists grow.
            if (ch >= axt::channel_count) break;
            // Only what the edit panel would accept goes into the table.
            if (!axt::is_valid_frequency(value(frequency, 0, 3), value(frequency, 4, 4)) ||
                !axt::validate_both(value(frequency, 0, 3), value(frequency, 4, 4), offset[0],
                                    value(offset, 1, 2), value(offset, 4, 4)))
                continue;
            auto& row = axt::channel_list[static_cast<std::size_t>(ch)];
            // The last two arguments cycle with each accepted row, through 1 to 3 and 1 to 50.
            // Channel 9 is the fourth row, so it gets 1 and 4; the second cycle starts over at
            // channel 150.
            axt::merge_channel(row.data(), ch, frequency.c_str(), step_code(frequency),
                               offset.c_str(), step_code(offset), 1 + (ch / 3) % 3,
                               1 + (ch / 3) % 50);
            // The copy is taken before the save, so the reloaded table is compared with what
            // merge_channel built and not with anything read from the file.
            expected[ch] = row.data();
            ch += 3;  // gaps in the numbering
        }
    }
    // More than half of the 60 pairs must have been accepted; otherwise the round trip would pass
    // while testing next to nothing.
    ASSERT_GT(expected.size(), 30u);
    ASSERT_EQ(axt::save_it(), 1);
    // reset_state overwrites the global name, so it is copied first.
    const std::string saved_name = axt::filename;
    reset_state();
    EXPECT_EQ(open_and_capture(saved_name), "");
    EXPECT_EQ(filled_rows(), expected);
}

TEST(ChannelFileWriter, F2OntoAFolderOrNoFolderSaysSoWithoutAsking) {
    const std::string dir = make_temp_dir();
    fs::create_directory(dir + "/folder");
    // Two ways for the output to be impossible: the name is an existing folder, or its parent
    // folder does not exist.
    for (const std::string& name : {dir + "/folder", dir + "/nowhere/X.CHN"}) {
        axt::is_saved = 0;
        std::snprintf(axt::filename, sizeof axt::filename, "%s", name.c_str());
        // No terminal: a question would be answered No and the message would never come.
        testing::internal::CaptureStderr();
        axt::save_file();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Cannot Open File For Output\n");
        // A failed save must not claim success, so the table still counts as changed.
        EXPECT_EQ(axt::is_saved, 0);
    }
}

// A device that fills up half way: the old file stays whole, nothing else is left behind, the
// operator is told and the table stays unsaved.
TEST(ChannelFileWriter, AFullDeviceKeepsTheOldFileAndTableUnsaved) {
    const std::string dir = make_temp_dir();
    write_file(dir + "/CLUB.CHN", "previous contents\r\n");
    int err_pipe[2];
    ASSERT_EQ(::pipe(err_pipe), 0);
    // The size limit, the ignored signal and the filled table stay in the child, so later tests in
    // this process are not affected.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::dup2(err_pipe[1], 2);
        // By default this signal ends the process when a file grows past its limit. Ignored, the
        // write fails with an error instead, which is what a full device looks like to the
        // program.
        std::signal(SIGXFSZ, SIG_IGN);
        // A row takes 48 bytes with its CR LF, so five rows alone exceed 200 bytes and a full
        // table cannot be written. The limit applies to files and not to the pipe that carries the
        // error message.
        rlimit limit{200, 200};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The size 47 is the 46 characters of a row plus the terminating NUL.
        for (int ch = 0; ch < axt::channel_count; ++ch)
            std::snprintf(axt::channel_list[static_cast<std::size_t>(ch)].data(), 47,
                          "  %03d   \xB3 145.1250  \xB3  00.0000 \xB3 None  \xB3 None ", ch);
        std::snprintf(axt::filename, sizeof axt::filename, "%s/CLUB.CHN", dir.c_str());
        axt::is_saved = 0;
        const int result = axt::save_it();
        // Status 0 means that the save failed as wanted. _Exit leaves at once, so the copied test
        // runner does not carry on or run its exit handlers in the child.
        std::_Exit(result == 0 && axt::is_saved == 0 ? 0 : 1);
    }
    ::close(err_pipe[1]);
    std::string said;
    char buf[256];
    // The loop ends when no write end of the pipe is open any more, which is why the parent closed
    // its own copy first. Reading before waiting also keeps the child from blocking on a full
    // pipe.
    for (ssize_t n; (n = ::read(err_pipe[0], buf, sizeof buf)) > 0;)
        said.append(buf, static_cast<std::size_t>(n));
    ::close(err_pipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "save_it must fail and leave the table unsaved";
    EXPECT_EQ(said, "Error Writing File; File Not Saved\n");
    EXPECT_EQ(read_file(dir + "/CLUB.CHN"), "previous contents\r\n");
    // The whole folder is listed, so a temporary file left under any name would show.
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"CLUB.CHN"});
}

TEST(ChannelFileReader, DiagnosticErrorFormatsItsNumberIntoOneLine) {
    testing::internal::CaptureStderr();
    // Two calls in one capture show that each message ends its own line, and the second checks a
    // negative number.
    axt::diagnostic_error("Read Operation Failed; Channel %d", 42);
    axt::diagnostic_error("Bad Tone; Line %d", -7);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Read Operation Failed; Channel 42\nBad Tone; Line -7\n");
}

// Mutated channel files, through the real reader: whatever the bytes, a load is all or
// nothing, says why when it refuses, and what it takes in is written out and read back alike.
TEST(ChannelFileReader, MutatedFilesLoadWholeOrNotAtAll) {
    const std::string dir = make_temp_dir();
    const std::string path = dir + "/M.CHN";
    // The seeds are fixtures that load unchanged, so a few small mutations leave some files valid
    // and spoil others.
    std::vector<std::string> seeds;
    for (const char* name : {"three_channels.chn", "tone_and_none.chn", "blank_row_with_end.chn",
                             "offset_space_sign.chn", "unchecked_columns.chn"})
        seeds.push_back(read_file(fixture(name)));
    // The alphabet favours bytes with a meaning in the format: line ends, Ctrl-Z, the bar, signs,
    // digits and letters of the tone words. The explicit lengths, 21 and 2, matter for the second
    // part, whose leading NUL would otherwise end the string.
    const std::string bytes =
        std::string("\r\n\x1A\xB3 .+-0123456789NTo", 21) + std::string("\0\xFF", 2);
    // A fixed seed repeats the same mutations on the same build, so a failure can be reproduced.
    std::mt19937 rng(20261231);
    // Returns an index from 0 to n - 1. Zero is handled apart because n - 1 would wrap round to
    // the largest size.
    auto pick = [&](std::size_t n) {
        return n == 0 ? 0 : std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    int loaded = 0, refused = 0;
    for (int run = 0; run < 1500; ++run) {
        std::string text = seeds[pick(seeds.size())];
        for (std::size_t m = 1 + pick(3); m > 0; --m) {
            // The position may equal the size, so that insertions can also append. Erasing there
            // removes nothing, but overwriting needs the bounds check below.
            const std::size_t at = pick(text.size() + 1);
            switch (pick(4)) {
                case 0:
                    if (at < text.size()) text[at] = bytes[pick(bytes.size())];
                    break;
                case 1: text.insert(at, 1, bytes[pick(bytes.size())]); break;
                case 2: text.erase(at, pick(8)); break;
                // Up to 89 bytes are copied, enough for a whole 48-byte row, so repeated or
                // misplaced channels can arise as well as damaged characters.
                case 3: text.insert(at, text.substr(pick(text.size()), pick(90))); break;
            }
        }
        write_file(path, text);
        reset_state();
        const std::string said = open_and_capture(path);
        ASSERT_EQ(axt::is_saved, 1);
        if (!said.empty()) {
            ++refused;
            ASSERT_TRUE(filled_rows().empty()) << said;
            ASSERT_STREQ(axt::filename, "PREVIOUS.CHN");
            continue;
        }
        ++loaded;
        // The rows and settings are kept as copies, since the second load replaces the globals.
        const auto rows = filled_rows();
        const int lcd = axt::lcd_display, protect = axt::write_protect;
        ASSERT_EQ(axt::save_it(), 1);
        // The state is cleared between save and reload, so that nothing left from the first load
        // can stand in for what the file should supply.
        reset_state();
        ASSERT_EQ(open_and_capture(path), "") << "the program's own file must load again";
        ASSERT_EQ(filled_rows(), rows);
        ASSERT_EQ(axt::lcd_display, lcd);
        ASSERT_EQ(axt::write_protect, protect);
    }
    // Both outcomes were reached often enough for the property to mean something.
    EXPECT_GT(loaded, 50);
    EXPECT_GT(refused, 100);
}
