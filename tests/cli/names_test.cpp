// axt-cli and the names it is given: every path taken exactly as the user wrote it, the
// program's own files found as both programs find them, and no byte of a name reaching the
// terminal as anything but text. The real programs in a scratch folder, judged by the files
// there, the exit status and standard error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/cli_bench.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

const std::string plan_text = channel_file(true, false, {
    channel_row_text(0, "146.5200", "+00.6000", "Tone", "100.0"),
    channel_row_text(7, "446.0050", " 00.0000", "None", "None "),
});

const std::string csv_text = "Location,Frequency,Duplex,Offset\r\n0,146.520000,+,0.600000\r\n";

bool has_control_byte(const std::string& text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == '\x7f') return true;
    return false;
}

// ---- paths taken exactly ------------------------------------------------------------------

// Beside a file whose name differs only in case, a command writes the file it was given and
// leaves the other as it was.
TEST(CliNames, AnOutputBesideACaseTwinIsWrittenUnderItsOwnName) {
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "PLAN", "CSV" the inputs, "OUT" the output
        std::string out, twin;          // the names in the scratch folder
    };
    const Case cases[] = {
        {"export", {"export", "PLAN", "-o", "OUT"}, "Z.CSV", "z.csv"},
        {"import", {"import", "CSV", "-o", "OUT"}, "notes.txt", "notes.TXT"},
        {"sheet", {"sheet", "PLAN", "-o", "OUT"}, "Y.PDF", "Y.pdf"},
        {"image", {"image", "PLAN", "-o", "OUT"}, "R.BIN", "r.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(fresh_radio_image(1024));
        const std::string twin = b.put(c.twin, "the user's other file\n");
        std::vector<std::string> args = c.args;
        for (auto& a : args) {
            if (a == "PLAN") a = b.put("plan.txt", plan_text);
            if (a == "CSV") a = b.put("in.csv", csv_text);
            if (a == "OUT") a = b.s.path(c.out);
        }
        const run_result r = b.cli(args, false);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(twin), "the user's other file\n");
        ASSERT_TRUE(file_exists(b.s.path(c.out)));
        EXPECT_GT(read_file(b.s.path(c.out)).size(), 0u);
    }
}

// A name that is not there is not found, whatever differs from it only in case; the message
// names that file (or folder). Nothing is read from it or written into it.
TEST(CliNames, ANameNotFoundSaysWhatDiffersOnlyInCase) {
    bench b(fresh_radio_image(1024));
    const std::string lower = b.put("lower.txt", plan_text);
    const std::string image = b.put("backup.bin", fresh_radio_image(1024));
    fs::create_directory(b.s.path("sub"));
    const std::string not_found = "File Not Found or Cannot Open File (No such file or directory)";
    struct Case {
        std::vector<std::string> args;
        bool with_port;
        std::string err;
    };
    const Case cases[] = {
        {{"list", b.s.path("LOWER.TXT")}, false,
         b.s.path("LOWER.TXT") + ": " + not_found + "; " + lower + " differs only in case"},
        {{"export", lower, "-o", b.s.path("SUB/x.csv")}, false,
         b.s.path("SUB/x.csv") + ": Cannot Open File For Output (No such file or directory); " +
             b.s.path("sub") + " differs only in case"},
        {{"list", b.s.path("SUB/lower.txt")}, false,
         b.s.path("SUB/lower.txt") + ": " + not_found + "; " + b.s.path("sub") +
             " differs only in case"},
        {{"restore", b.s.path("BACKUP.BIN")}, true,
         b.s.path("BACKUP.BIN") + ": " + not_found + "; " + image + " differs only in case"},
        {{"write", b.s.path("Lower.txt"), "--no-backup"}, true,
         b.s.path("Lower.txt") + ": " + not_found + "; " + lower + " differs only in case"},
    };
    const std::string before = b.image();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const run_result r = b.cli(c.args, c.with_port);
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.err, "axt-cli: " + c.err + "\n");
        EXPECT_EQ(r.out, "");
    }
    EXPECT_TRUE(fs::is_empty(b.s.path("sub")));
    EXPECT_TRUE(b.image() == before);
    // A name that differs in no way but is simply missing says nothing more.
    const run_result missing = b.cli({"list", b.s.path("none.txt")}, false);
    EXPECT_EQ(missing.err, "axt-cli: " + b.s.path("none.txt") + ": " + not_found + "\n");
}

// AXT.CFG, the DOS name of the port's file, is found as DOS finds it, by axt-cli as by axt;
// the bands file only by its own name.
TEST(CliNames, TheConfigurationIsFoundWhateverItsCaseTheBandsOnlyExactly) {
    bench b(fresh_radio_image(1024));
    fs::create_directories(b.s.path("config/axt"));
    write_file(b.s.path("config/axt/axt.cfg"), "Default Printer Port: LPT2\r\n");
    const std::map<std::string, std::string> lpt2 = {{"AXT_LPT2", b.port()}};
    const run_result info = b.cli({"info"}, false, lpt2);
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(info.out.substr(0, 28), "This radio has 20 channels.\n");

    write_file(b.s.path("config/axt/BANDS"), "430-440\n");
    const run_result check = b.cli({"check", b.put("plan.txt", plan_text)}, false);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.err,
              "axt-cli: no allowed bands (no bands file, no --allow): transmit frequencies not checked\n");
}

// ---- no control byte from a name reaches the terminal -----------------------------------------

// Every message that quotes a name the user gave (or a name made from one) writes its control
// bytes out as text.
TEST(CliNames, NoControlByteOfANameReachesTheTerminal) {
    const std::string esc = "\x1b[2J\xc2\x9b";  // ESC and the C1 CSI
    struct Case {
        const char* name;
        std::vector<std::string> args;  // "PLAN", "CSV" inputs; "BAD" a path that cannot be made
        bool with_port;
        int status;
    };
    const Case cases[] = {
        {"sheet's output", {"sheet", "PLAN", "-o", "BAD.pdf"}, false, 3},
        {"export's output", {"export", "PLAN", "-o", "BAD.csv"}, false, 3},
        {"import's output", {"import", "CSV", "-o", "BAD.txt"}, false, 3},
        {"image's output", {"image", "PLAN", "-o", "BAD.bin"}, false, 3},
        {"backup's output", {"backup", "-o", "BAD.bin"}, true, 3},
        {"read's output", {"read", "-o", "BAD.txt"}, true, 3},
        {"a simulator's image", {"--port", "sim:BAD.bin", "info"}, false, 4},
        {"an unknown command", {"li" + esc + "st"}, false, 2},
        {"an unknown option", {"list", "PLAN", "--c" + esc}, false, 2},
        {"an option's value", {"image", "PLAN", "-o", "x.bin", "--size", esc}, false, 2},
        {"a program's port", {"program", "PLAN", "--port", "sim:BAD.bin"}, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(fresh_radio_image(1024));
        std::vector<std::string> args = c.args;
        for (auto& a : args) {
            if (a == "PLAN") a = b.put("plan.txt", plan_text);
            if (a == "CSV") a = b.put("in.csv", csv_text);
            if (const auto at = a.find("BAD"); at != std::string::npos)
                a.replace(at, 3, b.s.path("no" + esc + "dir/x" + esc));
        }
        const run_result r = b.cli(args, c.with_port);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_FALSE(has_control_byte(r.err)) << r.err;
        EXPECT_EQ(r.err.find("\xc2\x9b"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("\\x1b[2J\\xc2\\x9b"), std::string::npos) << r.err;
    }
}

// An image of another size and an Intel HEX file over its limit are named with their control
// bytes written out.
TEST(CliNames, RestoreNamesAnImageItRefusesSafely) {
    bench b(fresh_radio_image(1024));
    const std::string wrong = b.put("big\x1b[2J.bin", fresh_radio_image(2048));
    const std::string huge = b.put("huge\x1b[2J.hex", std::string((1u << 20) + 1, '0'));
    for (const std::string& image : {wrong, huge}) {
        SCOPED_TRACE(image);
        const run_result r = b.cli({"restore", image, "--no-backup"});
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(has_control_byte(r.err)) << r.err;
        EXPECT_NE(r.err.find("\\x1b[2J"), std::string::npos) << r.err;
    }
}

// axt names a key script it cannot read with its control bytes written out.
TEST(CliNames, AxtNamesAKeyScriptItCannotReadSafely) {
    run_options o;
    o.env["AXT_KEYS"] = "/nonexistent/\x1b]0;owned\x07";
    const run_result r = run_program(o);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(has_control_byte(r.err)) << r.err;
    EXPECT_NE(r.err.find("/nonexistent/\\x1b]0;owned\\x07"), std::string::npos) << r.err;
}

}  // namespace
