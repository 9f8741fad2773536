// The programming log through the real axt-cli: the head beside it that shows lines cut off
// the end, the reader that takes a regular file only and a line of a bounded length, the
// listing of fixed columns, and the writer that leaves a line whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/cli_bench.h"
#include "tests/support/log_lines.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A bench whose log holds `count` lines, each of a verify of a plan that is not there (no
// radio is needed for it).
struct logged_bench {
    bench b{fresh_radio_image(1024)};
    std::string head = b.log() + ".head";

    explicit logged_bench(int count) {
        for (int i = 0; i < count; ++i) append();
    }
    void append(const std::string& plan = "missing.txt") const {
        EXPECT_EQ(b.cli({"verify", b.s.path(plan)}).status, 3);
    }
    run_result verify() const { return b.cli({"log", "--verify"}, false); }
    std::vector<std::string> lines() const { return lines_of(read_file(b.log())); }
};

// The head's verdicts that fail: each names the head, says what it found, and ends 1.
TEST(CliLogHead, LinesCutOffTheEndOrAHeadTakenAwayShow) {
    struct head_case {
        const char* name;
        void (*change)(const logged_bench&);
        std::string said;  // after "HEAD: "
    };
    const head_case cases[] = {
        {"the last line cut off",
         [](const logged_bench& l) {
             std::vector<std::string> lines = l.lines();
             lines.pop_back();
             write_file(l.b.log(), joined(lines));
         },
         "names 3 lines, the log holds 2 lines: lines were cut off the end"},
        {"two lines cut off and two written again",
         [](const logged_bench& l) {
             write_file(l.b.log(), l.lines()[0] + "\n");
             l.append("other.txt");
             l.append("other.txt");
         },
         "line 3 is not the line it names: lines were cut off the end and others written, or the "
         "head was changed"},
        {"the head removed",
         [](const logged_bench& l) { fs::remove(l.head); },
         "missing, though the lines are of the current form from line 1: lines cut off the end "
         "would not show"},
        {"the head no head", [](const logged_bench& l) { write_file(l.head, "three\n"); },
         "not a head of the log"},
        {"the head a folder, a line written since",
         [](const logged_bench& l) {
             fs::remove(l.head);
             fs::create_directory(l.head);
             l.append();
         },
         "a folder, not a regular file"},
        {"the log removed, the head left", [](const logged_bench& l) { fs::remove(l.b.log()); },
         "names 3 lines, the log holds 0 lines: lines were cut off the end"},
    };
    for (const head_case& c : cases) {
        SCOPED_TRACE(c.name);
        const logged_bench l(3);
        ASSERT_EQ(l.verify().status, 0) << l.verify().err;
        c.change(l);
        const run_result r = l.verify();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "axt-cli: " + l.head + ": " + c.said + "\n");
    }
}

// A head left behind by an older build that appended, or by a crash between a line and its
// head, is said (nothing is missing) and brought up by the next line; one put back further
// than any writer leaves it fails.
TEST(CliLogHead, AHeadLeftBehindIsSaidAndBroughtUp) {
    const logged_bench l(2);
    const std::string counted = l.b.log() + ": 3 lines, each following the one before";
    // An older build's line: the digest of the line before, no head written.
    std::vector<std::string> lines = l.lines();
    std::vector<std::string> fields = fields_of(lines[1]);
    fields.pop_back();
    write_file(l.b.log(), joined(lines) + older_form_line(fields, lines[1]) + "\n");
    run_result r = l.verify();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, counted + "; the head names line 2: the lines after it were appended by an older build\n");
    l.append();
    EXPECT_EQ(l.verify().out, l.b.log() + ": 4 lines, each following the one before\n");
    EXPECT_EQ(read_file(l.head), "4\t" + link_of_line(l.lines()[3]) + "\n");

    // A crash after line 5 was written, before its head was.
    const std::string head_of_four = read_file(l.head);
    l.append();
    write_file(l.head, head_of_four);
    r = l.verify();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, l.b.log() + ": 5 lines, each following the one before; the head names line 4: "
                                 "a crash came between line 5 and the head\n");
    l.append();
    EXPECT_EQ(read_file(l.head), "6\t" + link_of_line(l.lines()[5]) + "\n");

    l.append();
    write_file(l.head, head_of_four);
    r = l.verify();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "axt-cli: " + l.head + ": names line 4, but lines of the current form follow it up "
                                            "to line 7, which no writer leaves: the head was put back\n");
}

// A log an older build wrote has no head yet; the first line of the current form takes the
// last older line into its link, and each part is checked by its own rule.
TEST(CliLogHead, ALogOfTheOlderFormThenTheCurrentOneIsCheckedWhole) {
    const logged_bench l(1);
    std::vector<std::string> fields = fields_of(l.lines()[0]);
    fields.pop_back();
    const std::string first = older_form_line(fields, "");
    fields[6] = "differs";
    const std::string second = older_form_line(fields, first);
    write_file(l.b.log(), first + "\n" + second + "\n");
    fs::remove(l.head);
    run_result r = l.verify();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, l.b.log() + ": 2 lines, each following the one before; no head yet, as an older "
                                 "build wrote every line: lines cut off the end would not show\n");
    l.append();
    const std::vector<std::string> lines = l.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(fields_of(lines[2])[10], "v2:" + link_after(sha256_16(second), lines[2]));
    EXPECT_EQ(l.verify().out, l.b.log() + ": 3 lines, each following the one before\n");
    // The last line of the older form, edited: the line after it no longer follows.
    std::string edited = second;
    edited.replace(edited.find("\tdiffers\t"), 9, "\tok\t");
    write_file(l.b.log(), first + "\n" + edited + "\n" + lines[2] + "\n");
    r = l.verify();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "axt-cli: " + l.b.log() + ": line 3 does not follow line 2 (its link is not that "
                                               "of the line before and its own text)\n");
}

// A FIFO, a folder or a link in the log's place is refused at once by every reader (a FIFO
// once kept them waiting for good) and by the writer, naming the log and what it is.
TEST(CliLogReader, AFifoAFolderOrALinkIsRefusedAtOnce) {
    struct kind_case {
        const char* name;
        void (*make)(const std::string& path);
        const char* said;
        const char* writer_said;
    };
    const kind_case kinds[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "a FIFO, not a regular file", "a FIFO, not a regular file"},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "a folder, not a regular file",
         "Is a directory"},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         "a symbolic link, not the log", "a symbolic link, not the log"},
    };
    for (const kind_case& k : kinds) {
        const logged_bench l(1);
        fs::remove(l.b.log());
        k.make(l.b.log());
        for (const std::vector<std::string>& command :
             {std::vector<std::string>{"log"}, {"log", "--verify"}, {"backups"}}) {
            SCOPED_TRACE(std::string(k.name) + ", " + command.back());
            run_options o = l.b.options(command, false);
            o.timeout_seconds = 20;
            const run_result r = run_program(o);
            EXPECT_FALSE(r.timed_out);
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "axt-cli: " + l.b.log() + ": " + k.said + "\n");
        }
        SCOPED_TRACE(std::string(k.name) + ", the writer");
        run_options o = l.b.options({"verify", l.b.s.path("missing.txt")});
        o.timeout_seconds = 20;
        const run_result w = run_program(o);
        EXPECT_FALSE(w.timed_out);
        EXPECT_EQ(w.status, 3);
        EXPECT_NE(w.err.find("axt-cli: cannot write the programming log: " + l.b.log() + ": " + k.writer_said + "\n"),
                  std::string::npos)
            << w.err;
    }
}

// A reader takes the log's length and head under the shared lock: while a writer holds the
// exclusive one between its line and its head, the reader waits, and sees both.
TEST(CliLogReader, AReaderWaitsForTheWritersLineAndItsHead) {
    const logged_bench l(2);
    const std::vector<std::string> lines = l.lines();
    std::vector<std::string> fields = fields_of(lines[1]);
    fields.pop_back();
    fields[6] = "differs";
    const std::string third = current_form_line(fields, link_of_line(lines[1]));
    const int fd = ::open(l.b.log().c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    ASSERT_EQ(::write(fd, (third + "\n").data(), third.size() + 1), static_cast<ssize_t>(third.size() + 1));
    run_result checked;
    std::thread reader([&] { checked = l.verify(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    write_file(l.head, "3\t" + link_of_line(third) + "\n");
    ::flock(fd, LOCK_UN);
    ::close(fd);
    reader.join();
    EXPECT_EQ(checked.status, 0) << checked.err;
    EXPECT_EQ(checked.out, l.b.log() + ": 3 lines, each following the one before\n");
}

// A line over 64 KiB (a field of a megabyte), a line of too few fields and one whose time is
// no time are each named as no line of the log, --since included, and the others listed.
TEST(CliLogReader, LinesThatAreNoneOfTheLogAreNamedAndTheRestListed) {
    const logged_bench l(2);
    const std::vector<std::string> lines = l.lines();
    std::vector<std::string> fields = fields_of(lines[0]);
    const auto with = [&](std::size_t at, const std::string& value) {
        std::vector<std::string> f = fields;
        f[at] = value;
        std::string line;
        for (const std::string& field : f) line += field + (&field == &f.back() ? "" : "\t");
        return line;
    };
    struct bad_case {
        const char* name;
        std::string line;
        const char* why;
    };
    const bad_case cases[] = {
        {"a field of a megabyte", with(9, std::string(1 << 20, 'x')), "longer than 64 KiB"},
        {"a line of 64 KiB and one byte", with(9, std::string(65537 - lines[0].size() + fields[9].size(), 'x')),
         "longer than 64 KiB"},
        {"a time that is no time", with(0, "2026-03-01Tnoon"), "its time is no time"},
        {"a line of three fields", "a\tb\tc", "3 fields, not 11"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(l.b.log(), joined({lines[0], c.line, lines[1]}));
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"log"}, {"log", "--since", "2000-01-01"}}) {
            const run_result r = l.b.cli(args, false);
            EXPECT_EQ(r.status, 3);
            EXPECT_EQ(r.err, "axt-cli: " + l.b.log() + ": line 2 is not a line of the log (" + c.why + ")\n");
            EXPECT_EQ(lines_of(r.out).size(), 3u) << "the heading and both whole lines";
        }
        const run_result v = l.verify();
        EXPECT_EQ(v.status, 1);
        EXPECT_EQ(v.err, "axt-cli: " + l.b.log() + ": line 2 does not follow line 1 (not a line of the log: " +
                             c.why + ")\n");
    }
}

// Every row has its columns where the heading has them, whatever a value's length; a longer
// value is cut, a path keeping its end, and no row is wider than the columns' bound.
TEST(CliLogListing, ColumnsKeepTheirPlaceAndLongValuesAreCut) {
    const logged_bench l(1);
    std::string deep = l.b.s.dir;
    for (int i = 0; i < 6; ++i) deep += "/" + std::string(40, static_cast<char>('a' + i));
    fs::create_directories(deep);
    ASSERT_EQ(l.b.cli({"verify", deep + "/missing.txt"}).status, 3);
    const run_result r = l.b.cli({"log"}, false);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> rows = lines_of(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    const std::u32string heading = decode_utf8(rows[0]);
    const std::size_t plan_at = heading.find(U"PLAN"), backup_at = heading.find(U"BACKUP"),
                      failure_at = heading.find(U"FAILURE");
    constexpr std::size_t widest_row = 25 + 7 + 7 + 40 + 7 + 8 + 16 + 64 + 64 + 120 + 9 * 2;
    for (const std::string& row : rows) {
        const std::u32string cells = decode_utf8(row);
        EXPECT_LE(cells.size(), widest_row) << row;
        EXPECT_EQ(cells[plan_at - 1], U' ') << row;
        EXPECT_NE(cells[plan_at], U' ') << row;
        EXPECT_NE(cells[failure_at], U' ') << row;
    }
    const std::u32string deep_row = decode_utf8(rows[2]);
    const std::u32string plan_cell = deep_row.substr(plan_at, backup_at - plan_at);
    EXPECT_EQ(plan_cell.substr(0, 1), U"\u2026");
    EXPECT_NE(plan_cell.find(U"/missing.txt  "), std::u32string::npos) << rows[2];
    EXPECT_EQ(deep_row.size(), widest_row);
    EXPECT_EQ(deep_row.back(), U'\u2026') << "the failure cut";
    EXPECT_EQ(deep_row.substr(failure_at, 5), decode_utf8(deep.substr(0, 5)));
}

// A line is written whole or not at all: over the file-size limit (a full disk) nothing of it
// stays, and a field of any length is cut to keep the line within the bound.
TEST(CliLogWriter, ALineIsWholeOrNotThere) {
    const logged_bench l(2);
    const std::string before = read_file(l.b.log()), head_before = read_file(l.head);
    run_options limited = l.b.options({"verify", l.b.s.path("missing.txt")});
    limited.args.insert(limited.args.begin(),
                        {"--fsize=" + std::to_string(before.size() + 10), bin_dir() + "/axt-cli"});
    limited.program = "/usr/bin/prlimit";
    const run_result full = run_program(limited);
    EXPECT_EQ(full.status, 3) << "the command's own status";
    EXPECT_NE(full.err.find("axt-cli: cannot write the programming log: " + l.b.log() + ": File too large\n"),
              std::string::npos)
        << full.err;
    EXPECT_EQ(read_file(l.b.log()), before);
    EXPECT_EQ(read_file(l.head), head_before);

    // A port of 70000 characters: the line is cut to fit, and still follows.
    const std::string port = "sim:" + l.b.s.path(std::string(70000, 'p'));
    const run_result vast = l.b.cli({"--port", port, "verify", l.b.s.path("missing.txt")}, false);
    EXPECT_EQ(vast.status, 3);
    const std::vector<std::string> lines = l.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_LE(lines[2].size(), 65536u);
    EXPECT_EQ(fields_of(lines[2]).size(), 11u);
    EXPECT_EQ(l.verify().status, 0) << l.verify().err;
}

}  // namespace
