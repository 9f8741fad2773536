// Plans kept in git: axt-cli list as the textconv of channel files, CSV files and radio images,
// so that `git diff` of two commits shows the changed channel's row as text and nothing else.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/main_shell.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

struct repository {
    std::string root = make_temp_dir();
    std::string work = root + "/plans";
    repository() { std::filesystem::create_directories(work); }

    // git, or axt-cli, with axt-cli on the PATH and no configuration of the machine's.
    run_result run(const std::string& program, const std::vector<std::string>& args) const {
        run_options o;
        o.program = program;
        o.args = args;
        o.cwd = root;
        o.env = {{"PATH", bin_dir() + ":" + std::getenv("PATH")},
                 {"GIT_CONFIG_GLOBAL", "/dev/null"}, {"GIT_CONFIG_NOSYSTEM", "1"},
                 {"GIT_AUTHOR_NAME", "t"}, {"GIT_AUTHOR_EMAIL", "t@example.org"},
                 {"GIT_COMMITTER_NAME", "t"}, {"GIT_COMMITTER_EMAIL", "t@example.org"}};
        return run_program(o);
    }
    void git(const std::vector<std::string>& args) const {
        std::vector<std::string> all = {"git", "-C", work};
        all.insert(all.end(), args.begin(), args.end());
        const run_result r = run("/usr/bin/env", all);
        ASSERT_EQ(r.status, 0) << r.err;
    }
};

// The lines of a diff that are not its headers.
std::vector<std::string> changed_lines(const std::string& diff) {
    std::vector<std::string> lines;
    std::istringstream in(diff);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("diff --git") || line.starts_with("index ") ||
            line.starts_with("--- ") || line.starts_with("+++ ") || line.starts_with("@@"))
            continue;
        lines.push_back(line);
    }
    return lines;
}

TEST(CliGit, ListAsTextconvShowsOnlyTheChangedChannelInEveryForm) {
    const std::string before = channel_file(
        true, true,
        {channel_row_text(0, "145.5000", " 00.0000", "None", "None "),
         channel_row_text(1, "145.6250", "-00.6000", "Tone", " 88.5"),
         channel_row_text(5, "145.1250", "-00.6000", "Tone", " 88.5")});
    const std::string after = channel_file(
        true, true,
        {channel_row_text(0, "145.5000", " 00.0000", "None", "None "),
         channel_row_text(1, "146.6250", "-00.6000", "Tone", " 88.5"),
         channel_row_text(5, "145.1250", "-00.6000", "Tone", " 88.5")});
    const std::vector<std::string> expected = {
        std::string("-") + main_shell::club_001,
        "+  001   │ 146.6250  │ -00.6000 │ Tone  │  88.5",
    };
    // The plan as each form is made of the channel file, by axt-cli itself.
    struct form {
        const char* name;
        std::vector<std::string> make;  // axt-cli's arguments; empty: the channel file itself
    };
    for (const form& f : {form{"plan.txt", {}},
                          form{"plan.csv", {"export", "source.txt", "-o", "plans/plan.csv"}},
                          form{"plan.bin", {"image", "source.txt", "-o", "plans/plan.bin", "--size", "1024"}},
                          form{"plan.hex", {"image", "source.txt", "-o", "plans/plan.hex"}}}) {
        SCOPED_TRACE(f.name);
        const repository repo;
        repo.git({"init", "-q", "."});
        repo.git({"config", "diff.axt.textconv", "axt-cli list"});
        write_file(repo.work + "/.gitattributes", "*.txt diff=axt\n*.csv diff=axt\n*.bin diff=axt\n*.hex diff=axt\n");
        for (const std::string& plan : {before, after}) {
            if (f.make.empty()) {
                write_file(repo.work + "/" + f.name, plan);
            } else {
                write_file(repo.root + "/source.txt", plan);
                const run_result made = repo.run("axt-cli", f.make);
                ASSERT_EQ(made.status, 0) << made.err;
            }
            repo.git({"add", ".gitattributes", f.name});
            repo.git({"commit", "-q", "-m", "plan"});
        }
        const run_result diff = repo.run("/usr/bin/env", {"git", "-C", repo.work, "diff", "-U0", "HEAD~1", "HEAD"});
        ASSERT_EQ(diff.status, 0) << diff.err;
        EXPECT_EQ(diff.err, "");
        EXPECT_EQ(changed_lines(diff.out), expected) << diff.out;
    }
}

}  // namespace
