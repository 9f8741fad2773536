// The frequency, offset and combination rules, with the messages the operator sees.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "axt/axt.h"
#include "axt/channel.h"
#include "tests/support/kit_child.h"

namespace {

constexpr const char* expecting_frequency =
    "Expecting [<digit>]<digit><digit>.<digit><digit><digit><digit>";
constexpr const char* expecting_offset =
    "Expecting \"+\",\"-\",\" \"[<digit>]<digit>.<digit><digit><digit><digit>";
constexpr const char* frequency_range = "Range: 10.0000-999.9950 in 5/12.5KHz Steps";
constexpr const char* offset_range = "Range: -15.9950 to +15.9950";
constexpr const char* combination = "Frequency/Offset Combination Invalid";

TEST(ChannelRules, RangeAndStep) {
    struct step_case {
        unsigned mhz, khz;
        int allowed;
    } const cases[] = {
        {10, 0, 1},     {999, 9950, 1}, {9, 9950, 0},   {1000, 0, 0},  {999, 9975, 0},
        {146, 10, 0},   {146, 125, 1},  {146, 250, 1},  {146, 50, 1},  {146, 5375, 1},
        {146, 5210, 0}, {146, 10000, 0}, {0, 0, 0},     {65535, 0, 0}, {146, 65500, 0},
    };
    // A failure prints the second number without leading zeros, so "146.125" in the output means
    // 146.0125.
    for (const auto& c : cases)
        EXPECT_EQ(axt::is_valid_frequency(static_cast<std::uint16_t>(c.mhz),
                                          static_cast<std::uint16_t>(c.khz)),
                  c.allowed)
            << c.mhz << "." << c.khz;
}

// Selects the validator that is run; the text of the other field is still passed, because both
// validators also check the combination.
enum class field { frequency, offset };

// One of formatted and message is null in each case, depending on result, and run_check reads only
// the one that applies.
struct check_case {
    field which;
    const char* frequency;
    const char* offset;
    int result;
    const char* formatted;  // when accepted
    const char* message;    // when refused
};

// Runs one check in a child on the scripted screen: a refused text shows its message in the
// kit's error box, which the script answers with one key after dumping the screen.
void run_check(const check_case& c) {
    // An accepted text gets no keys at all. If a message did appear, nothing would answer it, and
    // the child would end with a status other than 0.
    const std::string keys = c.result ? "" : "{dump} Space";
    const auto child = kit_testing::run_kit(keys, [&c](std::string& log) {
        // Nine bytes hold the eight characters of a field and the terminator. The preset text has
        // to come back unchanged from a refusal, so a validator may write its output only on
        // success.
        char formatted[9] = "unset!!";
        const int result = c.which == field::frequency
                               ? axt::validate_frequency(c.frequency, c.offset, formatted)
                               : axt::validate_offset(c.frequency, c.offset, formatted);
        // Result and text travel back as one string, such as "1|146.5200", for the comparison
        // outside the child.
        log = std::to_string(result) + "|" + formatted;
    });
    const bool is_frequency = c.which == field::frequency;
    const std::string label = std::string(is_frequency ? "frequency '" : "offset '") +
                              (is_frequency ? c.frequency : c.offset) + "'";
    // A failed ASSERT leaves only run_check, so the remaining cases of the table still run.
    ASSERT_EQ(child.status, 0) << label << ": a message nobody expected was left waiting";
    EXPECT_EQ(child.log, std::to_string(c.result) + "|" + (c.result ? c.formatted : "unset!!"))
        << label;
    if (c.result) {
        // Only the final screen: no error box was ever waited on.
        EXPECT_EQ(child.dumps.size(), 1u) << label;
    } else {
        // One dump comes from the script while the box is up, the other is the final screen, where
        // the box has to be gone.
        ASSERT_EQ(child.dumps.size(), 2u) << label;
        EXPECT_TRUE(child.dumps[0].contains(c.message)) << label << "\n" << child.dumps[0].all();
        EXPECT_TRUE(child.dumps[0].contains("<Press ANY key to continue>")) << label;
        EXPECT_FALSE(child.dumps[1].contains(c.message)) << label << ": the box stayed";
    }
}

// Accepted texts come back as three digits, a point and four digits, whether a zero was missing or
// too many were typed. ".5000" gets the range message, so an empty megahertz part is no format
// error. The combination is looked at last: 10.0000 is valid, but with -00.0050 it would transmit
// on 9.9950.
TEST(ChannelRules, FrequencyField) {
    const check_case cases[] = {
        {field::frequency, "146.5200", "+00.6000", 1, "146.5200", nullptr},
        {field::frequency, "46.52000", " 00.0000", 1, "046.5200", nullptr},
        {field::frequency, "0146.5200", " 00.0000", 1, "146.5200", nullptr},
        {field::frequency, "10.0000", " 00.0000", 1, "010.0000", nullptr},
        {field::frequency, "999.9950", " 00.0000", 1, "999.9950", nullptr},
        {field::frequency, "146.0125", "+15.9975", 1, "146.0125", nullptr},
        {field::frequency, "1146.520", " 00.0000", 0, nullptr, expecting_frequency},
        {field::frequency, "146.52", " 00.0000", 0, nullptr, expecting_frequency},
        {field::frequency, "1465200", " 00.0000", 0, nullptr, expecting_frequency},
        {field::frequency, "14a.5200", " 00.0000", 0, nullptr, expecting_frequency},
        {field::frequency, "", " 00.0000", 0, nullptr, expecting_frequency},
        {field::frequency, ".5000", " 00.0000", 0, nullptr, frequency_range},
        {field::frequency, "146.5210", " 00.0000", 0, nullptr, frequency_range},
        {field::frequency, "999.9950", "+00.6000", 0, nullptr, combination},
        {field::frequency, "10.0000", "-00.0050", 0, nullptr, combination},
        {field::frequency, "10.0000", "-15.0000", 0, nullptr, combination},
    };
    for (const auto& c : cases) run_check(c);
}

// The sign follows its own rules: a missing one becomes "+", a zero offset gets a blank whatever
// was typed, and a blank before a value is kept. "-5.0000" is filled up to two digits.
TEST(ChannelRules, OffsetField) {
    const check_case cases[] = {
        {field::offset, "146.5200", "+00.6000", 1, "+00.6000", nullptr},
        {field::offset, "146.5200", "-00.0000", 1, " 00.0000", nullptr},
        {field::offset, "146.5200", "00.60000", 1, "+00.6000", nullptr},
        {field::offset, "146.5200", " 00.6000", 1, " 00.6000", nullptr},
        {field::offset, "146.5200", "-5.0000", 1, "-05.0000", nullptr},
        {field::offset, "146.0125", "+15.9975", 1, "+15.9975", nullptr},
        {field::offset, "146.5200", "+16.0000", 0, nullptr, offset_range},
        {field::offset, "146.5200", "+-0.6000", 0, nullptr, expecting_offset},
        {field::offset, "146.5200", "+100.000", 0, nullptr, expecting_offset},
        {field::offset, "146.5200", "+00.60", 0, nullptr, expecting_offset},
        {field::offset, "999.9950", "+00.6000", 0, nullptr, combination},
        {field::offset, "10.0000", "-15.0000", 0, nullptr, combination},
    };
    for (const auto& c : cases) run_check(c);
}

// The converters return only success or failure; the numbers stay in module variables until the
// next call, so they have to be read before another text is converted.
TEST(ChannelRules, ConversionsLeaveTheirResultsInTheModuleState) {
    EXPECT_EQ(axt::convert_frequency("146.5200"), 1);
    EXPECT_EQ(axt::fmhz, 146);
    EXPECT_EQ(axt::fkhz, 5200);
    // A failure keeps what was parsed before the failing character.
    EXPECT_EQ(axt::convert_frequency("147.52x0"), 0);
    EXPECT_EQ(axt::fmhz, 147);
    // The digits count by their place, so the 5 and the 2 already give 5000 + 200 before the x
    // stops the conversion.
    EXPECT_EQ(axt::fkhz, 5200);
    EXPECT_EQ(axt::convert_offset("-01.2500"), 1);
    EXPECT_EQ(axt::osign, '-');
    EXPECT_EQ(axt::omhz, 1);
    EXPECT_EQ(axt::okhz, 2500);
    EXPECT_EQ(axt::convert_offset("3.0000"), 1);
    // The '-' of the call before must not survive: a text without a sign sets '+'.
    EXPECT_EQ(axt::osign, '+');
    EXPECT_EQ(axt::omhz, 3);
}

TEST(ChannelRules, Combination) {
    struct both_case {
        unsigned fmhz, fkhz;
        char sign;
        unsigned omhz, okhz;
        int allowed;
    } const cases[] = {
        {146, 5200, '+', 0, 6000, 1},   // 147.1200
        {999, 9950, '+', 0, 6000, 0},   // 1000.5950
        {999, 9950, '+', 0, 0, 1},      // a zero offset allows at once
        {9, 0, '+', 0, 0, 1},           // ... without looking at the frequency
        {10, 0, '-', 0, 50, 0},         // 9.9950
        {10, 0, '-', 15, 0, 0},         // below zero megahertz
        {146, 125, '-', 0, 250, 1},     // borrow: 145.9875
        {146, 9950, ' ', 0, 100, 1},    // a blank sign adds: 147.0050
        {146, 125, '+', 15, 9975, 1},   // 162.0100
    };
    for (const auto& c : cases)
        EXPECT_EQ(axt::validate_both(static_cast<std::uint16_t>(c.fmhz),
                                     static_cast<std::uint16_t>(c.fkhz), c.sign,
                                     static_cast<std::uint16_t>(c.omhz),
                                     static_cast<std::uint16_t>(c.okhz)),
                  c.allowed)
            << c.fmhz << "." << c.fkhz << " " << c.sign << c.omhz << "." << c.okhz;
}

}  // namespace
