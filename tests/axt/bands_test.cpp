// The allowed bands: ranges as lines and --allow give them, the bands file found through
// XDG_CONFIG_HOME, and the channels that transmit outside.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "axt/axt.h"
#include "axt/bands.h"
#include "axt/channel.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::temp_dir;

// Band ends are held in units of 100 Hz, so 144 MHz becomes 1440000 and 145.6250 becomes 1456250.
// The accepted rows show blanks around either number, a band of one single frequency, and a fifth
// decimal that is harmless as long as it is zero. The refused twenty-digit number would not fit a
// 64-bit integer; it must be reported as too large, not as a low end above the high end.
TEST(Bands, RangesAsWritten) {
    struct range_case {
        const char* text;
        // The loop takes low alone as the mark of a refusal, so an accepted case added here needs
        // a low end other than 0.
        long low, high;  // 0, 0: refused
        const char* why;
    } const cases[] = {
        {"144-148", 1440000, 1480000, ""},
        {"430.000-440.000", 4300000, 4400000, ""},
        {" 145.6250 - 145.6250 ", 1456250, 1456250, ""},
        {"50-54.00000", 500000, 540000, ""},
        {"10-999.995", 100000, 9999950, ""},
        {"148-144", 0, 0, "the low end above the high end"},
        {"144", 0, 0, "expecting MHz-MHz"},
        {"144-", 0, 0, "expecting MHz-MHz"},
        {"-148", 0, 0, "expecting MHz-MHz"},
        {"144.-148", 0, 0, "expecting MHz-MHz"},
        {"144-148-150", 0, 0, "expecting MHz-MHz"},
        {"1,44-148", 0, 0, "expecting MHz-MHz"},
        {"144 MHz-148", 0, 0, "expecting MHz-MHz"},
        {"144.00001-148", 0, 0, "finer than 100 Hz"},
        {"99999999999999999999-1", 0, 0, "more than 9999 MHz"},
        {"", 0, 0, "expecting MHz-MHz"},
    };
    for (const auto& c : cases) {
        // None of the texts gives 7, so a refused text that had written to the range would show up
        // below.
        axt::band range{7, 7};
        std::string why;
        const bool taken = axt::parse_band(c.text, range, why);
        EXPECT_EQ(taken, c.low != 0) << c.text;
        if (taken) {
            EXPECT_EQ(range.low, c.low) << c.text;
            EXPECT_EQ(range.high, c.high) << c.text;
        } else {
            // Only a fragment of the reason is compared, so the wording around it may change
            // without breaking the table.
            EXPECT_NE(why.find(c.why), std::string::npos) << c.text << ": " << why;
            EXPECT_EQ(range.low, 7) << "a refused text leaves the range as it was: " << c.text;
        }
    }
}

TEST(Bands, FileTextNamesTheMalformedLine) {
    std::vector<axt::band> ranges;
    std::string error;
    // One text holds the forms a line may take: a comment alone, a range with a comment behind it,
    // CR LF endings, an empty line, a line of blanks, and a last line without a newline. Only the
    // two ranges may come out.
    ASSERT_TRUE(axt::parse_bands_text("# licence\r\n144-148  # 2 m\r\n\r\n   \n430-440", ranges,
                                      error))
        << error;
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(axt::band_text(ranges[1]), "430.0000-440.0000");

    ranges.clear();
    EXPECT_FALSE(axt::parse_bands_text("144-148\n# x\n430-44o\n50-54\n", ranges, error));
    EXPECT_EQ(error.rfind("line 3: \"430-44o\": expecting", 0), 0u) << error;
    EXPECT_TRUE(ranges.empty()) << "nothing is taken from a refused text";

    // A text with comments alone is an error, not an empty list of bands.
    EXPECT_FALSE(axt::parse_bands_text("# nothing allowed\n\n", ranges, error));
    EXPECT_NE(error.find("no band listed"), std::string::npos) << error;
    // The refused line is quoted in the message, and a raw escape byte in it would act on the
    // terminal that prints the message.
    EXPECT_FALSE(axt::parse_bands_text("144-148\n\x1b[2J\n", ranges, error));
    EXPECT_EQ(error.find('\x1b'), std::string::npos) << "a control character is written out";
}

// The bands file is found in the configuration folder; --allow stands in for it.
class BandsFile : public ::testing::Test {
protected:
    temp_dir home;
    // The value found before the test, with had telling a variable that was unset from one that
    // was set but empty; the two are put back differently.
    std::string saved;
    bool had = false;

    // Points the configuration folder at the test's own directory, so that a bands file of the
    // person running the tests is neither read nor overwritten.
    void SetUp() override {
        if (const char* v = std::getenv("XDG_CONFIG_HOME")) {
            had = true;
            saved = v;
        }
        ::setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
    }
    // The environment belongs to the whole process, so a value left behind would reach the tests
    // that run after this one.
    void TearDown() override {
        if (had)
            ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    // Replaces the whole bands file. The result of mkdir is ignored because from the second call
    // on the folder already exists.
    void write_bands(const std::string& text) const {
        ::mkdir(home.file("axt").c_str(), 0700);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before load_bands reads it.
        std::ofstream(home.file("axt/bands")) << text;
    }
};

// The steps share one band_set and one folder and build on each other: no file, a good file,
// --allow over that file, a bad --allow, a bad file, and a folder under the file's name.
TEST_F(BandsFile, FileAllowOrNone) {
    axt::band_set bands;
    std::string error;
    EXPECT_EQ(axt::bands_file_path(), home.file("axt/bands"));
    // A missing file is a success that leaves present false; the caller has to look at present,
    // not only at the returned value.
    ASSERT_TRUE(axt::load_bands(nullptr, bands, error)) << error;
    EXPECT_FALSE(bands.present) << "no file: no bands";

    write_bands("144-148\n430-440\n");
    ASSERT_TRUE(axt::load_bands(nullptr, bands, error)) << error;
    EXPECT_TRUE(bands.present);
    EXPECT_EQ(bands.source, home.file("axt/bands"));
    EXPECT_EQ(bands.ranges.size(), 2u);

    // The file with two ranges still exists here, so a result that mixed both sources would have
    // four ranges. A blank after the comma is accepted.
    const std::string allow = "50-54, 28-29.7";
    ASSERT_TRUE(axt::load_bands(&allow, bands, error)) << error;
    EXPECT_EQ(bands.source, "--allow");
    ASSERT_EQ(bands.ranges.size(), 2u) << "--allow stands in for the file, not beside it";
    EXPECT_EQ(axt::band_text(bands.ranges[1]), "28.0000-29.7000");

    // A trailing comma, an empty text and a bad second range. The bands are still present from the
    // load above, so the first pass also shows that a refusal clears them.
    for (const std::string bad : {"50-54,", "", "50-54,x"}) {
        EXPECT_FALSE(axt::load_bands(&bad, bands, error)) << bad;
        EXPECT_EQ(error.rfind("--allow, range ", 0), 0u) << error;
        EXPECT_FALSE(bands.present);
    }

    write_bands("144-148\n\n145-14x\n");
    EXPECT_FALSE(axt::load_bands(nullptr, bands, error));
    EXPECT_EQ(error, home.file("axt/bands") +
                         ", line 3: \"145-14x\": expecting MHz-MHz, such as 144-148 or "
                         "430.000-440.000");
    EXPECT_FALSE(bands.present);

    ::unlink(home.file("axt/bands").c_str());
    ::mkdir(home.file("axt/bands").c_str(), 0700);
    // Something that exists but cannot be read must be an error; treated like a missing file it
    // would quietly mean that there are no bands.
    EXPECT_FALSE(axt::load_bands(nullptr, bands, error)) << "a folder in its place is no file";
    EXPECT_NE(error.find("cannot read the bands file"), std::string::npos) << error;
    ::rmdir(home.file("axt/bands").c_str());
}

// Builds a filled row the way the program stores it. The suffix codes are taken from the same
// texts, so the last two digits survive the merge, and the final 1, 1 mean no CTCSS.
axt::channel_row row_of(int number, const char* frequency, const char* offset) {
    axt::channel_row row{};
    axt::merge_channel(row.data(), number, frequency, axt::suffix_select(frequency), offset,
                       axt::suffix_select(offset), 1, 1);
    return row;
}

// The sum is in units of 100 Hz: 145.6250 with -00.6000 gives 1456250 - 6000 = 1450250. A blank
// row has no frequency and gives -1.
TEST(Bands, TransmitFrequencyIsReceivePlusOffset) {
    EXPECT_EQ(axt::transmit_frequency(row_of(0, "145.6250", "-00.6000")), 1450250);
    EXPECT_EQ(axt::transmit_frequency(row_of(0, "440.0000", "+05.0000")), 4450000);
    EXPECT_EQ(axt::transmit_frequency(row_of(0, "145.5000", " 00.0000")), 1455000);
    axt::channel_row blank{};
    axt::format_blank_row(blank.data(), 4);
    EXPECT_EQ(axt::transmit_frequency(blank), -1);
}

TEST(Bands, FirstChannelOutside) {
    std::array<axt::channel_row, axt::channel_count> rows{};
    for (int i = 0; i < axt::channel_count; ++i)
        axt::format_blank_row(rows[static_cast<std::size_t>(i)].data(), i);
    rows[3] = row_of(3, "146.5200", " 00.0000");
    rows[7] = row_of(7, "147.9000", "+00.6000");   // transmits 148.5: outside 144-148
    rows[12] = row_of(12, "145.0000", "-01.0000");  // transmits 144.0: the edge is inside
    rows[150] = row_of(150, "150.0000", " 00.0000");

    // A set with present false restricts nothing, although row 150 would lie outside any two-metre
    // band.
    axt::band_set none;
    EXPECT_EQ(axt::first_row_outside(none, rows), -1) << "no bands: nothing is outside";

    axt::band_set two_metres{true, {{1440000, 1480000}}, "--allow"};
    // Rows 7 and 150 are both outside, and the lower number is reported. Row 3 is inside, and the
    // blank rows between are passed over.
    EXPECT_EQ(axt::first_row_outside(two_metres, rows), 7);
    rows[7] = row_of(7, "147.4000", "+00.6000");  // 148.0 exactly
    EXPECT_EQ(axt::first_row_outside(two_metres, rows), 150) << "every filled row is checked";
    // A band with equal ends allows exactly that frequency, and a row needs to fit only one of the
    // bands.
    two_metres.ranges.push_back({1500000, 1500000});
    EXPECT_EQ(axt::first_row_outside(two_metres, rows), -1);

    // The program's own table goes the same way.
    axt::channel_list = rows;
    // 430 MHz lies in neither band, and row 150 is covered by the band just added, so 40 is the
    // only possible answer.
    axt::channel_list[40] = row_of(40, "430.0000", " 00.0000");
    EXPECT_EQ(axt::first_channel_outside(two_metres), 40);
    EXPECT_EQ(axt::outside_bands_text(40),
              "Channel 40 Transmits Outside The Allowed Bands; Radio Not Written");
}

}  // namespace
