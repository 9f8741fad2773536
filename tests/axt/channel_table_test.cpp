// The channel table: blank rows, merging the values into a row and splitting them out again.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "axt/axt.h"
#include "axt/channel.h"

namespace {

// The rows as the list box and the channel files carry them; "\xB3" is the column line.
std::string row(const char* text) {
    // The line character is one byte for one byte, so the positions in the literal are the
    // positions in the real row.
    std::string r(text);
    for (auto& c : r)
        if (c == '|') c = '\xB3';
    return r;
}

// What the output variables hold before a split. Each code starts at a different negative number
// that is no valid code, so both an output left alone and one written to the wrong place can be
// seen.
struct values {
    std::string frequency = "pre-freq";
    int frequency_select = -1;
    std::string offset = "pre-offs";
    int offset_select = -2;
    int ctcss_select = -3;
    int tone_select = -4;
};

values split(const std::string& text, values v = {}) {
    // Room for eight characters and the terminator; the preset texts are eight long as well and
    // just fit.
    char frequency[9], offset[9];
    std::strcpy(frequency, v.frequency.c_str());
    std::strcpy(offset, v.offset.c_str());
    // The codes are fields of the local copy and are changed in place, while the two texts have to
    // be copied back afterwards.
    axt::split_channel(text.c_str(), frequency, v.frequency_select, offset, v.offset_select,
                       v.ctcss_select, v.tone_select);
    v.frequency = frequency;
    v.offset = offset;
    return v;
}

std::string merge(int number, const char* frequency, int fsel, const char* offset, int osel,
                  int ctcss, int tone) {
    char buffer[axt::row_length + 1];
    // With the buffer filled beforehand, a column that merge_channel forgets shows as X. The
    // length check then confirms that the terminator stands right behind the 46th character.
    std::memset(buffer, 'X', sizeof buffer);
    axt::merge_channel(buffer, number, frequency, fsel, offset, osel, ctcss, tone);
    EXPECT_EQ(std::strlen(buffer), 46u);
    return buffer;
}

TEST(ChannelTable, NewTableHoldsBlankRowsOfTheirOwnNumbers) {
    // The table is spoiled and marked unsaved first, so that the checks below cannot pass on a
    // table that was blank already.
    axt::channel_list[7][10] = '1';
    axt::is_saved = 0;
    axt::new_channel_list();
    EXPECT_EQ(axt::is_saved, 1);
    EXPECT_EQ(axt::is_blank_channel_list(), 1);
    EXPECT_EQ(std::string(axt::channel_list[0].data()),
              row("  000   |           |          |       |      "));
    EXPECT_EQ(std::string(axt::channel_list[199].data()),
              row("  199   |           |          |       |      "));
    // Each row is checked for its own number, as one template copied to every row would pass the
    // length check too.
    for (int n = 0; n < axt::channel_count; ++n) {
        const std::string r = axt::channel_list[static_cast<std::size_t>(n)].data();
        ASSERT_EQ(r.size(), 46u) << n;
        char number[4];
        std::snprintf(number, sizeof number, "%03d", n);
        EXPECT_EQ(r.substr(2, 3), number);
    }
}

TEST(ChannelTable, OneFilledRowMakesTheTableNotBlank) {
    // The first, a middle and the last row, so a search that leaves out either end is caught.
    for (int n : {0, 57, 199}) {
        axt::new_channel_list();
        axt::merge_channel(axt::channel_list[static_cast<std::size_t>(n)].data(), n, "146.5200",
                           1, "+00.6000", 1, 2, 13);
        EXPECT_EQ(axt::is_blank_channel_list(), 0) << n;
    }
    // The table is shared by the whole program, so it is handed back blank.
    axt::new_channel_list();
}

// The two sel fields are the codes of the last two digits: 1 for 00, 2 for 25, 3 for 50 and 4 for
// 75. The tone counts from 1. The split test leaves expected null, as it compares with the inputs.
struct merge_case {
    int number;
    const char* frequency;
    int fsel;
    const char* offset;
    int osel, ctcss, tone;
    const char* expected;
};

// Six columns come from the text and two from the code: "146.5299" with code 4 becomes 146.5275.
// Channel 12 is given tone 40, but mode 1 means no CTCSS, so its tone column reads None.
TEST(ChannelTable, MergeWritesTheFilledRow) {
    const merge_case cases[] = {
        {5, "146.5200", 1, "+00.6000", 1, 2, 13, "  005   | 146.5200  | +00.6000 | Tone  | 100.0"},
        {12, "446.0050", 3, " 00.0000", 1, 1, 40, "  012   | 446.0050  |  00.0000 | None  | None "},
        {199, "145.6125", 2, "-00.6000", 1, 3, 9, "  199   | 145.6125  | -00.6000 | T/TSQ |  88.5"},
        // Codes out of range show as question marks instead of failing.
        {7, "040.0000", 0, " 00.0000", 9, 4, 1, "  007   | 040.00??  |  00.00?? | ????? |  67.0"},
        // The suffix comes from the code, not from the text's own last digits.
        {8, "146.5299", 4, "+01.0011", 2, 2, 50, "  008   | 146.5275  | +01.0025 | Tone  | 254.1"},
        // A shorter text is right-aligned in its six columns.
        {9, "46.5", 1, "+1.0", 1, 2, 1, "  009   |   46.500  |   +1.000 | Tone  |  67.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(merge(c.number, c.frequency, c.fsel, c.offset, c.osel, c.ctcss, c.tone),
                  row(c.expected))
            << c.number;
}

TEST(ChannelTable, SplitGivesBackWhatMergeWrote) {
    const merge_case cases[] = {
        {5, "146.5200", 1, "+00.6000", 1, 2, 13, nullptr},
        {12, "446.0050", 3, " 00.0000", 1, 1, 1, nullptr},  // None comes back as tone 1
        {199, "145.6125", 2, "-00.6000", 1, 3, 9, nullptr},
        {3, "999.9975", 4, "-15.9925", 2, 2, 50, nullptr},
    };
    for (const auto& c : cases) {
        // For mode None a tone of 37 is merged on purpose: it has to vanish from the row, and the
        // split then gives 1, not 37.
        const values v = split(merge(c.number, c.frequency, c.fsel, c.offset, c.osel, c.ctcss,
                                     c.ctcss == 1 ? 37 : c.tone));
        EXPECT_EQ(v.frequency, c.frequency);
        EXPECT_EQ(v.frequency_select, c.fsel);
        EXPECT_EQ(v.offset, c.offset);
        EXPECT_EQ(v.offset_select, c.osel);
        EXPECT_EQ(v.ctcss_select, c.ctcss);
        EXPECT_EQ(v.tone_select, c.tone);
    }
}

TEST(ChannelTable, SplitWritesOnlyWhatItRecognises) {
    const values preset;
    // A wholly blank row writes nothing, so a caller that wants defaults has to set them before
    // the split.
    const values blank = split(row("  000   |           |          |       |      "));
    EXPECT_EQ(blank.frequency, preset.frequency);
    EXPECT_EQ(blank.frequency_select, preset.frequency_select);
    EXPECT_EQ(blank.offset, preset.offset);
    EXPECT_EQ(blank.offset_select, preset.offset_select);
    EXPECT_EQ(blank.ctcss_select, preset.ctcss_select);
    EXPECT_EQ(blank.tone_select, preset.tone_select);

    // Unknown texts are copied where a column is filled, but no code is guessed.
    const values odd = split(row("  004   | 1x6.52??  | +0y.60?? | ????? |  60.0"));
    EXPECT_EQ(odd.frequency, "1x6.52??");
    EXPECT_EQ(odd.frequency_select, preset.frequency_select);
    EXPECT_EQ(odd.offset, "+0y.60??");
    EXPECT_EQ(odd.offset_select, preset.offset_select);
    EXPECT_EQ(odd.ctcss_select, preset.ctcss_select);
    EXPECT_EQ(odd.tone_select, preset.tone_select);

    // Only the sign column of a zero offset is blank: the offset is still taken.
    const values zero = split(row("  004   | 146.5200  |  00.0000 | Tone  | 100.0"));
    EXPECT_EQ(zero.offset, " 00.0000");
    EXPECT_EQ(zero.tone_select, 13);

    // A blank frequency column with other columns filled is split column by column.
    const values partial = split(row("  004   |           |  00.0050 | T/TSQ | None "));
    // The columns do not depend on each other: the blank frequency leaves its two outputs alone,
    // the ending 50 still gives code 3, and "None" in the tone column gives tone 1 even beside
    // T/TSQ.
    EXPECT_EQ(partial.frequency, preset.frequency);
    EXPECT_EQ(partial.frequency_select, preset.frequency_select);
    EXPECT_EQ(partial.offset, " 00.0050");
    EXPECT_EQ(partial.offset_select, 3);
    EXPECT_EQ(partial.ctcss_select, 3);
    EXPECT_EQ(partial.tone_select, 1);
}

TEST(ChannelTable, SplitOfAShortTextReadsNothingBeyondIt) {
    const values v = split(row("  004   | 146.52"));
    // The row ends inside the frequency column. The two missing cells come back as blanks, which
    // match no ending, and the columns after them count as blank. An empty text changes nothing
    // either.
    EXPECT_EQ(v.frequency, "146.52  ");
    EXPECT_EQ(v.frequency_select, -1);
    EXPECT_EQ(v.offset, "pre-offs");
    EXPECT_EQ(split("").ctcss_select, -3);
}

TEST(ChannelTable, ToneListHoldsTheFiftyTones) {
    // The list counts from 0 while the codes in a row count from 1, so tone 13 is entry 12.
    EXPECT_STREQ(axt::tone_list[0], " 67.0");
    EXPECT_STREQ(axt::tone_list[12], "100.0");
    EXPECT_STREQ(axt::tone_list[49], "254.1");
    // Starting from 0 and asking for a larger value each time also rules out duplicates, which
    // would make the way back from text to code ambiguous.
    double last = 0;
    for (const char* tone : axt::tone_list) {
        // Lower tones carry a leading blank, so that each entry fills the five cells of the tone
        // column.
        ASSERT_EQ(std::strlen(tone), 5u) << tone;
        EXPECT_GT(std::stod(tone), last) << tone;
        last = std::stod(tone);
    }
}

}  // namespace
