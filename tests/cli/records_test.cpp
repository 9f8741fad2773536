// The workshop's records through the real axt-cli on simulated radios: plans' fingerprints,
// the programming log and the backups kept.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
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

// A table that fits a 20-channel radio.
std::vector<std::string> twenty_channel_rows() {
    return {
        channel_row_text(0, "146.5200", "+00.6000", "Tone", "100.0"),
        channel_row_text(3, "145.6125", "-00.6000", "T/TSQ", " 88.5"),
        channel_row_text(19, "147.0000", "+00.0125", "None", "None "),
    };
}

// The first 16 hex digits of the file's SHA-256, as sha256sum(1) computes it.
std::string sha256sum_of(const bench& b, const std::string& path) {
    run_options o;
    o.program = "/usr/bin/sha256sum";
    o.args = {path};
    o.cwd = b.s.path("work");
    const run_result r = run_program(o);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(0, 16);
}

std::string fingerprint(const bench& b, const std::string& plan) {
    const run_result r = b.cli({"fingerprint", plan}, plan == "radio");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.size(), 17u) << r.out;
    return r.out.substr(0, 16);
}


// What a line of the log says, but its time and chain.
struct expected_line {
    std::string command, plan, fingerprint, result, channels, backup, failure;
};

// ---- fingerprint ------------------------------------------------------------------------------

// The fingerprint is the saved channel file's SHA-256, whatever form the plan comes in: a CSV
// file with a new table's options, an image and the radio with their own.
TEST(CliFingerprint, IsTheSavedChannelFilesSha256InEveryForm) {
    for (const bool default_options : {true, false}) {
        SCOPED_TRACE(default_options ? "default options" : "frequency display, no protection");
        bench b(fresh_radio_image(1024));
        const std::string plan =
            b.put("plan.txt", channel_file(default_options, default_options, twenty_channel_rows()));
        ASSERT_EQ(b.cli({"write", plan, "--no-backup"}).status, 0);
        // The channel file as Save writes it, read back from the radio.
        ASSERT_EQ(b.cli({"read", "-o", b.s.path("saved.txt")}).status, 0);
        ASSERT_EQ(read_file(b.s.path("saved.txt")), read_file(plan));
        const std::string sum = sha256sum_of(b, b.s.path("saved.txt"));
        EXPECT_EQ(fingerprint(b, b.s.path("saved.txt")), sum);
        EXPECT_EQ(fingerprint(b, "radio"), sum);

        ASSERT_EQ(b.cli({"image", plan, "-o", b.s.path("plan.hex"), "--size", "1024"}).status, 0);
        EXPECT_EQ(fingerprint(b, b.s.path("plan.hex")), sum);

        // A CSV file carries no options: it is the plan with a new table's.
        ASSERT_EQ(b.cli({"export", plan, "-o", b.s.path("plan.csv")}).status, 0);
        const std::string of_csv = fingerprint(b, b.s.path("plan.csv"));
        ASSERT_EQ(b.cli({"import", b.s.path("plan.csv"), "-o", b.s.path("from_csv.txt")}).status, 0);
        EXPECT_EQ(of_csv, sha256sum_of(b, b.s.path("from_csv.txt")));
        if (default_options)
            EXPECT_EQ(of_csv, sum);
        else
            EXPECT_NE(of_csv, sum);
    }
}

// A well-formed --port is no concern of a file's fingerprint; --fast is a usage error.
TEST(CliFingerprint, RefusesAnUnreadableFileFastWithAFileAndNoRadio) {
    bench b(fresh_radio_image(1024));
    const run_result missing = b.cli({"fingerprint", b.s.path("none.txt")}, false);
    EXPECT_EQ(missing.status, 3);
    EXPECT_NE(missing.err.find("none.txt"), std::string::npos) << missing.err;
    EXPECT_EQ(missing.out, "");
    const std::string plan = b.put("plan.txt", channel_file(true, true, twenty_channel_rows()));
    EXPECT_EQ(b.cli({"fingerprint", plan}).out, b.cli({"fingerprint", plan}, false).out);
    EXPECT_EQ(b.cli({"fingerprint", plan, "--fast"}, false).status, 2);
    const bench unplugged(fresh_radio_image(1024), "unplugged");
    const run_result gone = unplugged.cli({"fingerprint", "radio"});
    EXPECT_EQ(gone.status, 4) << gone.err;
    EXPECT_EQ(gone.out, "");
}

// ---- the programming log ----------------------------------------------------------------------

// One line for each write, verify and restore, however it ended, with every field, each
// carrying the link of the chain up to and including itself, and the head naming the last.
TEST(CliLog, EachRadioCommandLeavesALineWithItsFieldsChained) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", channel_file(true, true, twenty_channel_rows()));
    const std::string print = sha256sum_of(b, plan);
    ASSERT_EQ(b.cli({"write", plan}).status, 0);
    const std::string first_backup = b.backup_files().at(0);
    ASSERT_EQ(b.cli({"verify", plan}).status, 0);
    std::string changed = b.image();
    put_record(changed, 5, get_record(changed, 0));
    write_file(b.radio(), changed);
    ASSERT_EQ(b.cli({"verify", plan}).status, 1);
    // Every record back as the factory left it: a Write leaves other bytes in empty ones.
    ASSERT_EQ(b.cli({"restore", first_backup, "--no-backup"}).status, 0);
    const std::string missing = b.s.path("missing.txt");
    ASSERT_EQ(b.cli({"write", missing}).status, 3);
    const std::string empty_plan = sha256sum_of(b, b.put("empty.txt", channel_file(true, false, {})));

    const std::vector<expected_line> expected = {
        {"write", plan, print, "ok", "20", first_backup, ""},
        {"verify", plan, print, "ok", "0", "", ""},
        {"verify", plan, print, "differs", "0", "", ""},
        {"restore", first_backup, empty_plan, "ok", "20", "", ""},
        {"write", missing, "", "failed", "0", "",
         missing + ": File Not Found or Cannot Open File (No such file or directory)"},
    };
    const std::vector<std::string> lines = lines_of(read_file(b.log()));
    ASSERT_EQ(lines.size(), expected.size()) << read_file(b.log());
    const std::regex iso_time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
    std::string previous_link = "e3b0c44298fc1c14";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const std::vector<std::string> f = fields_of(lines[i]);
        ASSERT_EQ(f.size(), 11u);
        const expected_line& e = expected[i];
        EXPECT_TRUE(std::regex_match(f[0], iso_time)) << f[0];
        EXPECT_EQ(f[1], "axt-cli");
        EXPECT_EQ(f[2], e.command);
        EXPECT_EQ(f[3], b.port());
        EXPECT_EQ(f[4], e.plan);
        EXPECT_EQ(f[5], e.fingerprint);
        EXPECT_EQ(f[6], e.result);
        EXPECT_EQ(f[7], e.channels);
        EXPECT_EQ(f[8], e.backup);
        EXPECT_EQ(f[9], e.failure);
        EXPECT_EQ(f[10], "v2:" + link_after(previous_link, lines[i]));
        previous_link = link_of_line(lines[i]);
    }
    EXPECT_EQ(read_file(b.log() + ".head"), std::to_string(lines.size()) + "\t" + previous_link + "\n");
    struct stat st {};
    ASSERT_EQ(::stat(b.log().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Listed for a person: a heading, then a row a line, each column where its heading is.
    const run_result listed = b.cli({"log"}, false);
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> rows = lines_of(listed.out);
    ASSERT_EQ(rows.size(), 1 + expected.size()) << listed.out;
    const std::size_t result_at = rows[0].find("RESULT"), plan_at = rows[0].find("PLAN");
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].substr(result_at, expected[i - 1].result.size()), expected[i - 1].result);
        EXPECT_EQ(rows[i].substr(plan_at, expected[i - 1].plan.size()), expected[i - 1].plan);
    }
    EXPECT_NE(rows[5].find("File Not Found"), std::string::npos);
}

// A write past the band check is logged "forced"; one the bands refuse, "failed" with why.
TEST(CliLog, AWriteForcedPastTheBandsSaysSo) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", channel_file(true, true, twenty_channel_rows()));
    ASSERT_EQ(b.cli({"write", plan, "--allow", "430-440"}).status, 7);
    ASSERT_EQ(b.cli({"write", plan, "--allow", "430-440", "--force"}).status, 0);
    ASSERT_EQ(b.cli({"write", plan, "--allow", "144-148", "--force"}).status, 0);
    const std::vector<std::string> lines = lines_of(read_file(b.log()));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(fields_of(lines[0])[6], "failed");
    EXPECT_NE(fields_of(lines[0])[9].find("Transmits Outside The Allowed Bands"), std::string::npos)
        << lines[0];
    EXPECT_EQ(fields_of(lines[0])[7], "0");
    EXPECT_EQ(fields_of(lines[1])[6], "forced");
    EXPECT_EQ(fields_of(lines[1])[7], "20");
    EXPECT_EQ(fields_of(lines[2])[6], "ok") << "inside the bands nothing was forced";
}

// A tab, line feed or backslash in a field is written escaped, and listed as it was.
TEST(CliLog, ATabLineFeedOrBackslashInAFieldIsEscaped) {
    bench b(fresh_radio_image(1024));
    const std::string odd = b.s.path("a\tb\\c\nd.txt");
    ASSERT_EQ(b.cli({"verify", odd}).status, 3);
    const std::string log = read_file(b.log());
    ASSERT_EQ(lines_of(log).size(), 1u) << log;
    const std::vector<std::string> f = fields_of(lines_of(log)[0]);
    ASSERT_EQ(f.size(), 11u);
    EXPECT_EQ(f[4], b.s.path("a\\tb\\\\c\\nd.txt"));
    EXPECT_EQ(b.cli({"log", "--verify"}, false).status, 0);
}

// The chain shows an edited line (the last one too), an inserted and a removed one, and a line
// cut short; the message names the line that does not follow and the one before it.
TEST(CliLog, VerifyNamesBothLinesWhereTheChainBreaks) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", channel_file(true, true, twenty_channel_rows()));
    ASSERT_EQ(b.cli({"write", plan, "--no-backup"}).status, 0);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(b.cli({"verify", plan}).status, 0);
    const std::string whole = read_file(b.log());
    const std::vector<std::string> lines = lines_of(whole);
    ASSERT_EQ(lines.size(), 4u);
    const run_result good = b.cli({"log", "--verify"}, false);
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.out, b.log() + ": 4 lines, each following the one before\n");

    const auto joined = [](const std::vector<std::string>& l) {
        std::string text;
        for (const std::string& line : l) text += line + "\n";
        return text;
    };
    const auto with_line = [&](std::size_t at, const std::string& text) {
        std::vector<std::string> changed = lines;
        changed[at] = text;
        return joined(changed);
    };
    const auto edited = [&](std::size_t at) {
        std::string line = lines[at];
        line.replace(line.find("\tok\t"), 4, "\tdiffers\t");
        return with_line(at, line);
    };
    std::vector<std::string> inserted = lines;
    inserted.insert(inserted.begin() + 2, lines[1]);
    std::vector<std::string> removed = lines;
    removed.erase(removed.begin() + 1);
    std::vector<std::string> first_removed = lines;
    first_removed.erase(first_removed.begin());
    const std::string changed_link = "its link is not that of the line before and its own text)";
    struct chain_case {
        const char* name;
        std::string text;
        std::string said;  // after "PATH: "
    };
    const chain_case cases[] = {
        {"line 2 edited", edited(1), "line 2 does not follow line 1 (" + changed_link},
        {"the last line edited", edited(3), "line 4 does not follow line 3 (" + changed_link},
        {"line 2 inserted again", joined(inserted), "line 3 does not follow line 2 (" + changed_link},
        {"line 2 removed", joined(removed), "line 2 does not follow line 1 (" + changed_link},
        {"line 1 removed", joined(first_removed),
         "line 1 does not begin the log (its link is not that of a first line and its own text)"},
        {"the last line cut short", whole.substr(0, whole.size() - 5),
         "line 4 does not follow line 3 (not a line of the log: its chain is of neither form)"},
        {"the last line without its line feed", whole.substr(0, whole.size() - 1),
         "line 4 does not follow line 3 (no line feed ends it)"},
        {"a line of no log", joined({lines[0], "hello"}),
         "line 2 does not follow line 1 (not a line of the log: 1 field, not 11)"},
        {"a time that is no time", with_line(2, "yesterday" + lines[2].substr(lines[2].find('\t'))),
         "line 3 does not follow line 2 (not a line of the log: its time is no time)"},
    };
    for (const chain_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_file(b.log(), c.text);
        const run_result r = b.cli({"log", "--verify"}, false);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "axt-cli: " + b.log() + ": " + c.said + "\n");
    }
    fs::remove(b.log());
    fs::remove(b.log() + ".head");
    EXPECT_EQ(b.cli({"log", "--verify"}, false).out, b.log() + ": 0 lines, each following the one before\n");
}

// --plan takes the lines of a plan in any form, by its fingerprint or its path; --port and
// --since narrow them further.
TEST(CliLog, PlanPortAndSinceChooseTheLines) {
    bench b(fresh_radio_image(1024));
    const bench other(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", channel_file(true, true, twenty_channel_rows()));
    const std::string another =
        b.put("another.txt", channel_file(true, true, {channel_row_text(1, "145.5000", " 00.0000", "None", "None ")}));
    ASSERT_EQ(b.cli({"export", plan, "-o", b.s.path("plan.csv")}, false).status, 0);
    ASSERT_EQ(b.cli({"write", plan, "--no-backup"}).status, 0);
    ASSERT_EQ(b.cli({"verify", another}).status, 1);
    ASSERT_EQ(b.cli({"verify", b.s.path("plan.csv")}).status, 0);
    // On the other bench's radio, into this bench's log.
    ASSERT_EQ(run_program(other.options({"verify", plan}, true, {{"XDG_STATE_HOME", b.s.path("state")}})).status, 1);
    const std::string log_text = read_file(b.log());
    ASSERT_EQ(lines_of(log_text).size(), 4u) << log_text;

    const auto listed = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "log");
        const run_result r = b.cli(args, false);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<std::string> rows = lines_of(r.out);
        if (!rows.empty()) rows.erase(rows.begin());  // the heading
        std::vector<std::string> commands;
        for (const std::string& row : rows) {
            const std::size_t at = row.find("axt-cli  ") + 9;
            commands.push_back(row.substr(at, row.find(' ', at) - at) + (row.find(other.port()) != std::string::npos ? "@other" : "") +
                               (row.find("plan.csv") != std::string::npos ? "(csv)" : ""));
        }
        return commands;
    };
    using list = std::vector<std::string>;
    EXPECT_EQ(listed({}), (list{"write", "verify", "verify(csv)", "verify@other"}));
    // The CSV file is the same plan: its lines are the plan's, and the plan's are the CSV's.
    EXPECT_EQ(listed({"--plan", plan}), (list{"write", "verify(csv)", "verify@other"}));
    EXPECT_EQ(listed({"--plan", b.s.path("plan.csv")}), (list{"write", "verify(csv)", "verify@other"}));
    EXPECT_EQ(listed({"--plan", another}), (list{"verify"}));
    EXPECT_EQ(listed({"--plan", plan, "--port", b.port()}), (list{"write", "verify(csv)"}));
    EXPECT_EQ(listed({"--port", other.port()}), (list{"verify@other"}));
    EXPECT_EQ(listed({"--since", "2000-01-01"}).size(), 4u);
    EXPECT_EQ(listed({"--since", "2999-01-01T00:00+01:00"}), list{});
    // A path that held the plan once still finds its lines after the file has changed.
    write_file(plan, read_file(another));
    EXPECT_EQ(listed({"--plan", plan}), (list{"write", "verify", "verify@other"}));

    for (const std::vector<std::string>& args : {std::vector<std::string>{"log", "--since", "yesterday"},
                                               {"log", "--since", "2026-13-01"},
                                               {"log", "--verify", "--plan", plan}}) {
        const run_result r = b.cli(args, false);
        EXPECT_EQ(r.status, 2) << args[1];
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(b.cli({"log", "--plan", b.s.path("none.txt")}, false).status, 3);
}

// A log that cannot be written stops no command and changes no exit status: axt-cli says why
// on standard error.
TEST(CliLog, ALogThatCannotBeWrittenChangesNoStatus) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", channel_file(true, true, twenty_channel_rows()));
    const std::string not_a_folder = b.put("state-file", "");
    const std::map<std::string, std::string> env = {{"XDG_STATE_HOME", not_a_folder}};
    const run_result write = b.cli({"write", plan}, true, env);
    EXPECT_EQ(write.status, 0);
    EXPECT_EQ(write.err, "axt-cli: cannot write the programming log: " + not_a_folder + ": not a folder\n");
    EXPECT_EQ(b.cli({"verify", plan}, true, env).status, 0);
    EXPECT_EQ(b.backup_files().size(), 1u);
    const run_result differs = b.cli({"verify", b.put("other.txt", channel_file(false, true, {}))}, true, env);
    EXPECT_EQ(differs.status, 1);
    EXPECT_EQ(differs.out, "LCD Display\n000\n003\n019\n");

    // The log itself a folder: named, with the system's reason.
    fs::create_directories(b.log());
    const run_result folder = b.cli({"verify", plan});
    EXPECT_EQ(folder.status, 0);
    EXPECT_EQ(folder.err, "axt-cli: cannot write the programming log: " + b.log() + ": Is a directory\n");
    fs::remove(b.log());

    if (::geteuid() != 0) GTEST_SKIP() << "a plain user cannot give a folder away; run as root";
    constexpr uid_t other = 65534;
    for (const std::string owned : {"state/axt", "state/axt/log"}) {
        SCOPED_TRACE(owned);
        const std::string path = b.s.path(owned);
        if (owned.ends_with("log")) write_file(path, "");
        ASSERT_EQ(::chown(path.c_str(), other, other), 0);
        const run_result r = b.cli({"verify", plan});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "axt-cli: cannot write the programming log: " + path +
                             (owned.ends_with("log") ? ": owned by another user\n"
                                                     : ": owned by another user (uid 65534)\n"));
        ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
    }
}

// Two programs writing at once: every line whole and the chain unbroken.
TEST(CliLog, TwoProgramsAtOnceLeaveWholeChainedLines) {
    const bench one(fresh_radio_image(1024)), two(fresh_radio_image(1024));
    const std::string plan = one.put("plan.txt", channel_file(true, true, twenty_channel_rows()));
    constexpr int runs = 15;
    const std::map<std::string, std::string> shared = {{"XDG_STATE_HOME", one.s.path("state")}};
    const auto verify_many = [&](const bench& b, int& failures) {
        for (int i = 0; i < runs; ++i) failures += run_program(b.options({"verify", plan}, true, shared)).status != 1;
    };
    int failures_one = 0, failures_two = 0;
    std::thread first([&] { verify_many(one, failures_one); });
    std::thread second([&] { verify_many(two, failures_two); });
    first.join();
    second.join();
    EXPECT_EQ(failures_one + failures_two, 0);
    const std::vector<std::string> lines = lines_of(read_file(one.log()));
    ASSERT_EQ(lines.size(), 2u * runs);
    int on_two = 0;
    for (const std::string& line : lines) {
        ASSERT_EQ(fields_of(line).size(), 11u) << line;
        on_two += fields_of(line)[3] == two.port();
    }
    EXPECT_EQ(on_two, runs);
    const run_result check = one.cli({"log", "--verify"}, false);
    EXPECT_EQ(check.status, 0) << check.err;
}

// ---- backups ----------------------------------------------------------------------------------

// Newest first, with the port and plan where the log knows them; --keep N leaves the newest N
// and says what it removed.
TEST(CliBackups, ListNewestFirstAndKeepRemovesTheRest) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", channel_file(true, true, twenty_channel_rows()));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(b.cli({"write", plan}).status, 0);
    fs::create_directories(b.backups());
    const std::string old_one = b.backups() + "/20200101-000000.bin";
    write_file(old_one, fresh_radio_image(2048));
    write_file(b.backups() + "/notes.txt", "not a backup");
    std::vector<std::string> taken = b.backup_files();  // sorted by name: oldest first
    taken.erase(std::remove(taken.begin(), taken.end(), b.backups() + "/notes.txt"), taken.end());
    ASSERT_EQ(taken.size(), 4u);
    ASSERT_EQ(taken[0], old_one);
    // Within one second the later backups are -2, -3, which sort after the first by name; the
    // newest is the last taken.
    std::vector<std::string> newest_first = {taken[1], taken[2], taken[3]};
    std::sort(newest_first.begin(), newest_first.end(), [](const std::string& x, const std::string& y) {
        const auto key = [](const std::string& p) {
            const std::string name = fs::path(p).filename().string();
            const int n = name.size() > 19 ? std::stoi(name.substr(16)) : 1;
            return std::make_pair(name.substr(0, 15), n);
        };
        return key(x) > key(y);
    });
    newest_first.push_back(old_one);

    const run_result listed = b.cli({"backups"}, false);
    ASSERT_EQ(listed.status, 0) << listed.err;
    const std::vector<std::string> rows = lines_of(listed.out);
    ASSERT_EQ(rows.size(), 5u) << listed.out;
    EXPECT_EQ(rows[0].rfind("TIME", 0), 0u);
    const std::regex row(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)  +(\d+)  +(\S+)  +(\S+)  +(\S+))");
    for (std::size_t i = 0; i < newest_first.size(); ++i) {
        SCOPED_TRACE(rows[i + 1]);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(rows[i + 1], m, row));
        EXPECT_EQ(m[5].str(), newest_first[i]);
        const bool logged = newest_first[i] != old_one;
        EXPECT_EQ(m[2].str(), logged ? "1024" : "2048");
        EXPECT_EQ(m[3].str(), logged ? b.port() : "-");
        EXPECT_EQ(m[4].str(), logged ? plan : "-");
    }
    EXPECT_EQ(rows[4].substr(0, 19), "2020-01-01 00:00:00");

    const run_result kept = b.cli({"backups", "--keep", "1"}, false);
    ASSERT_EQ(kept.status, 0) << kept.err;
    EXPECT_EQ(kept.out, "removed " + newest_first[1] + "\nremoved " + newest_first[2] + "\nremoved " +
                            newest_first[3] + "\n");
    EXPECT_TRUE(file_exists(newest_first[0]));
    EXPECT_TRUE(file_exists(b.backups() + "/notes.txt"));
    EXPECT_EQ(lines_of(b.cli({"backups"}, false).out).size(), 2u);
    EXPECT_EQ(b.cli({"backups", "--keep", "1"}, false).out, "");
    EXPECT_EQ(b.cli({"backups", "--keep", "-1"}, false).status, 2);
    EXPECT_EQ(b.cli({"backups", "--keep", "many"}, false).status, 2);
}

}  // namespace
