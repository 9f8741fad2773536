// The programming log's writer from several processes at once, and its reading of times.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "axt/worklog.h"
#include "tests/support/log_lines.h"
#include "tests/support/script_run.h"
#include "tests/support/temp_dir.h"

using namespace testing_support;

namespace {

// Lines far longer than a pipe's atomic write, from three processes at once: each one whole,
// in the order the lock gave, each chained to the one before, and the head naming the last.
TEST(WorkLog, ProcessesAppendingAtOnceLeaveWholeChainedLines) {
    // The log goes under XDG_STATE_HOME, set before the forks so that the children inherit it and
    // share one log.
    const temp_dir dir;
    ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    constexpr int writers = 3, lines_each = 150;
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child leaves through _exit on both paths, so it runs neither the parent's
            // destructors, that of dir among them, nor the rest of the test.
            axt::log_entry e;
            e.program = "axt-cli";
            e.command = "verify";
            e.port = "sim:" + std::to_string(w);
            e.result = "failed";
            // A tab separates fields, a line feed ends a line and a backslash starts an escape, so
            // a text with all three must be escaped to remain one field.
            e.failure = std::string(9000, static_cast<char>('a' + w)) + "\tand\\a line\nfeed";
            for (int i = 0; i < lines_each; ++i) {
                // The channel count serves as a sequence number and the last digit of the port as
                // the writer's, which lets the parent check each writer's order.
                e.channels = i;
                std::string error;
                if (!axt::append_log(e, error)) ::_exit(1);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::vector<std::string> lines = lines_of(read_file(dir.path() + "/axt/log"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(writers * lines_each));
    std::vector<int> next(writers, 0);
    std::string previous_link = "e3b0c44298fc1c14";
    for (const std::string& line : lines) {
        const std::vector<std::string> f = fields_of(line);
        ASSERT_EQ(f.size(), 11u) << line.substr(0, 80);
        const int w = f[3].back() - '0';
        ASSERT_GE(w, 0);
        ASSERT_LT(w, writers);
        EXPECT_EQ(f[7], std::to_string(next[static_cast<std::size_t>(w)]++)) << "in order";
        EXPECT_EQ(f[9], std::string(9000, static_cast<char>('a' + w)) + "\\tand\\\\a line\\nfeed");
        // Each link is worked out from the one before, so the lines must be checked in file order.
        // The prefix v2: is cut off before the link is carried on.
        ASSERT_EQ(f[10], "v2:" + link_after(previous_link, line));
        previous_link = f[10].substr(3);
        axt::log_record record;
        ASSERT_TRUE(axt::parse_log_line(line, record));
        EXPECT_EQ(record.entry.failure, std::string(9000, static_cast<char>('a' + w)) + "\tand\\a line\nfeed");
    }
    EXPECT_EQ(read_file(dir.path() + "/axt/log.head"),
              std::to_string(writers * lines_each) + "\t" + previous_link + "\n");
    ::unsetenv("XDG_STATE_HOME");
}

// A line cut short by a crash stays a line of its own: the next line starts afresh and the
// chain shows the cut one.
TEST(WorkLog, ALineCutShortIsEndedAndShownByTheChain) {
    const temp_dir dir;
    ::setenv("XDG_STATE_HOME", dir.path().c_str(), 1);
    axt::log_entry e;
    e.program = "axt";
    e.command = "write";
    std::string error;
    ASSERT_TRUE(axt::append_log(e, error)) << error;
    const std::string log = dir.path() + "/axt/log";
    const std::string whole = read_file(log);
    // The 30 bytes end without a line feed, so the next append has to end that line before writing
    // its own.
    write_file(log, whole + whole.substr(0, 30));
    ASSERT_TRUE(axt::append_log(e, error)) << error;
    const std::vector<std::string> lines = lines_of(read_file(log));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], whole.substr(0, 30));
    // The cut line has no link field to carry on, so the next line is chained to a hash of the cut
    // text itself.
    EXPECT_EQ(fields_of(lines[2])[10], "v2:" + link_after(sha256_16(lines[1]), lines[2]));
    axt::log_chain chain;
    std::string reason;
    EXPECT_TRUE(chain.follows(lines[0], reason));
    EXPECT_FALSE(chain.follows(lines[1], reason));
    EXPECT_EQ(reason, "not a line of the log: 3 fields, not 11");
    ::unsetenv("XDG_STATE_HOME");
}

TEST(WorkLog, InstantsOfTheFormsTaken) {
    const auto at = [](const char* text) { return axt::instant_of(text); };
    const std::optional<std::time_t> utc = at("2026-03-01T13:05:09Z");
    ASSERT_TRUE(utc);
    EXPECT_EQ(*utc, 1772370309);
    // The offset is taken off to reach UTC: 14:05:09 less one hour, 08:05:09 plus five. Its colon
    // is optional.
    EXPECT_EQ(at("2026-03-01T14:05:09+01:00"), utc);
    EXPECT_EQ(at("2026-03-01T08:05:09-0500"), utc);
    // Missing seconds count as 0, hence 9 less; a date alone means midnight, 13 h 5 min 9 s
    // earlier.
    EXPECT_EQ(at("2026-03-01 13:05Z"), *utc - 9);
    EXPECT_EQ(at("2026-03-01Z"), *utc - 13 * 3600 - 5 * 60 - 9);
    // Without a zone the value depends on the machine's own, so only acceptance is checked.
    EXPECT_TRUE(at("2026-03-01"));  // local midnight
    // Among the refused forms are an hour without minutes, an offset of one digit and a stray
    // character after a valid date.
    for (const char* bad : {"", "2026-3-1", "2026-13-01", "2026-03-01T25:00", "2026-03-01T14",
                            "2026-03-01T14:05+1", "2026-03-01x", "yesterday"})
        EXPECT_FALSE(at(bad)) << bad;
}

}  // namespace
