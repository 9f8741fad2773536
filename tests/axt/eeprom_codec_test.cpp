// The 8-byte channel record, both ways.
#include <gtest/gtest.h>

#include <string>

#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "tests/support/radio_files.h"

namespace {

// Packs channel texts into eight bytes, unpacks them again, and asks which table rows survive that
// trip. One table of vectors serves both directions, so the encoder and decoder are held to the
// same bytes. Decoding has three outcomes: channel, empty when the top bit of byte 0 is clear, and
// invalid when a field fails its test. The last tests apply the encoder's limits to whole rows,
// where a value that would come back changed must be named before it is written.
struct Vector {
    const char* frequency;
    int frequency_select;
    const char* offset;
    int offset_select;
    int ctcss_select;
    int tone_select;
    axt::channel_block record;
};

// In the first row 146.52 becomes the digits 1, 46 and 52 under the used bit 0x80, and tone 13 is
// stored as 12. Byte 6 is 0x06: shift 2 for plus, and ctcss_select 2 stored as 1 from bit 2 up. A
// select of 1 to 4 stands for the last two digits 00, 25, 50 or 75, so 446.0050 has select 3 and
// puts 0x20 into byte 0.
const Vector vectors[] = {
    {"146.5200", 1, "+00.6000", 1, 2, 13, {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C}},
    // 12.5 kHz frequency; the 25 kHz-multiple offset follows it
    {"145.6125", 2, "-00.6000", 1, 3, 9, {0xD1, 0x45, 0x61, 0x00, 0x60, 0x80, 0x0D, 0x08}},
    // 12.5 kHz offset; the 25 kHz-multiple frequency follows it
    {"147.0000", 1, "+00.0125", 2, 1, 1, {0xC1, 0x47, 0x00, 0x00, 0x01, 0x90, 0x02, 0x00}},
    {"446.0050", 3, " 00.0000", 1, 1, 1, {0xA4, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    // 12.5 kHz frequency with an offset on the 5 kHz steps: only refer_frq
    {"146.0125", 2, "+15.9975", 4, 2, 50, {0xD1, 0x46, 0x01, 0x00, 0x99, 0x3F, 0x06, 0x31}},
    {"999.9950", 3, " 00.0000", 1, 1, 1, {0xA9, 0x99, 0x99, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"010.0000", 1, "+05.0000", 1, 2, 1, {0x80, 0x10, 0x00, 0x00, 0x00, 0x05, 0x06, 0x00}},
};

TEST(ChannelRecord, EncodesTheVectors) {
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.frequency);
        EXPECT_EQ(axt::encode_channel_block(v.frequency, v.frequency_select, v.offset,
                                            v.offset_select, v.ctcss_select, v.tone_select),
                  v.record);
    }
}

TEST(ChannelRecord, DecodesTheVectorsBack) {
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.frequency);
        axt::channel_values got;
        ASSERT_EQ(axt::decode_channel_block(v.record, got), axt::record_kind::channel);
        // The decoder gives six characters, 146.52 of 146.5200; the last two digits come back only
        // as the select number.
        EXPECT_EQ(std::string(got.frequency), std::string(v.frequency, 6));
        EXPECT_EQ(got.frequency_select, v.frequency_select);
        EXPECT_EQ(std::string(got.offset), std::string(v.offset, 6));
        EXPECT_EQ(got.offset_select, v.offset_select);
        EXPECT_EQ(got.ctcss_select, v.ctcss_select);
        EXPECT_EQ(got.tone_select, v.tone_select);
    }
}

TEST(ChannelRecord, IgnoresReferenceAndWorkBitsOnDecoding) {
    // Each OR sets bits the decoder must pass over: 0x40 in byte 0, the top two of byte 5 and the
    // high half of byte 6. Byte 3 is filled for the same reason.
    axt::channel_block r = {0x81 | 0x40, 0x46, 0x52, 0xAB, 0x60, 0x80 | 0x40, 0x06 | 0xF0, 0x0C};
    axt::channel_values got;
    ASSERT_EQ(axt::decode_channel_block(r, got), axt::record_kind::channel);
    EXPECT_EQ(std::string(got.frequency), "146.52");
    EXPECT_EQ(std::string(got.offset), "+00.60");
    EXPECT_EQ(got.ctcss_select, 2);
}

TEST(ChannelRecord, UsedBitClearIsEmptyWhateverElse) {
    for (axt::channel_block r : {axt::channel_block{0x00, 0, 0, 0, 0, 0, 0, 0},
                                 axt::channel_block{0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
                                 axt::channel_block{0x01, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C}}) {
        axt::channel_values got;
        // A value no record yields, so a write by the decoder would show.
        got.tone_select = 77;
        EXPECT_EQ(axt::decode_channel_block(r, got), axt::record_kind::empty);
        EXPECT_EQ(got.tone_select, 77) << "nothing is written for an empty record";
    }
}

TEST(ChannelRecord, RejectsWhatFailsATest) {
    // Most cases spoil one field of the valid 146.52 record. 0x0A in byte 6 is shift 2 with ctcss
    // 2, a gap between the valid 1 and 3. Stored tone 0x32 is one past 0x31, which the vectors use
    // for tone 50. The 32.5 kHz case is 146.03 plus 25 in the last digits, a multiple of neither 5
    // nor 12.5 kHz.
    const std::pair<const char*, axt::channel_block> cases[] = {
        {"frequency tens digit 10", {0x81, 0xA6, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C}},
        {"frequency units digit 15", {0x81, 0x4F, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C}},
        {"hundreds digit 12", {0x8C, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C}},
        {"fraction digit 10", {0x81, 0x46, 0xA2, 0x00, 0x60, 0x00, 0x06, 0x0C}},
        {"below 10 MHz", {0x80, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"32.5 kHz, on neither step", {0x91, 0x46, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"offset digit 10", {0x81, 0x46, 0x52, 0x00, 0xA0, 0x00, 0x06, 0x0C}},
        {"offset digit 11", {0x81, 0x46, 0x52, 0x00, 0x0B, 0x00, 0x06, 0x0C}},
        {"ctcss 2", {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x0A, 0x0C}},
        {"shift 3", {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x07, 0x0C}},
        {"tone 50", {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x32}},
        {"tone 255", {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0xFF}},
    };
    for (const auto& [name, record] : cases) {
        axt::channel_values got;
        EXPECT_EQ(axt::decode_channel_block(record, got), axt::record_kind::invalid) << name;
    }
}

TEST(ChannelRecord, TakesOddRecordsAsTheRadioHoldsThem) {
    struct Case {
        const char* name;
        axt::channel_block record;
        const char* offset;
        int offset_select;
    };
    // Offsets are tested less strictly than frequencies. The megahertz are a binary nibble, so
    // 0x0C is 12 and not a bad digit, and 2.5 kHz passes although it lies on neither step. A
    // cleared shift gives a blank sign but keeps the amount.
    const Case cases[] = {
        {"offset of 12 MHz", {0x81, 0x46, 0x52, 0x00, 0x00, 0x0C, 0x06, 0x0C}, "+12.00", 1},
        {"offset fraction on neither step", {0x81, 0x46, 0x52, 0x00, 0x00, 0x10, 0x06, 0x0C},
         "+00.00", 2},
        {"minus with a zero offset", {0x81, 0x46, 0x52, 0x00, 0x00, 0x00, 0x05, 0x0C}, "-00.00", 1},
        {"no shift", {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x04, 0x0C}, " 00.60", 1},
    };
    for (const auto& c : cases) {
        axt::channel_values got;
        ASSERT_EQ(axt::decode_channel_block(c.record, got), axt::record_kind::channel) << c.name;
        EXPECT_EQ(std::string(got.offset), c.offset) << c.name;
        EXPECT_EQ(got.offset_select, c.offset_select) << c.name;
    }
}

TEST(ChannelRecord, ShiftComesFromTheSignCharacter) {
    // Blank gives 0 and minus gives 1; other characters, a digit included, count as plus.
    const std::pair<const char*, int> cases[] = {
        {" 00.6000", 0}, {"-00.6000", 1}, {"+00.6000", 2}, {"000.6000", 2}, {"x00.6000", 2}};
    for (const auto& [offset, shift] : cases)
        EXPECT_EQ(axt::encode_channel_block("146.5200", 1, offset, 1, 1, 1)[6] & 0x03, shift)
            << offset;
}

TEST(ChannelRecord, OffsetMhzIsTheNumberAfterTheSignModulo16) {
    // Only four bits are stored, so 17 leaves 1. A blank before the digit is skipped, and no
    // digits at all count as zero.
    const std::pair<const char*, int> cases[] = {
        {"+05.0000", 5}, {"+ 7.0000", 7}, {"+15.0000", 15}, {"+17.0000", 1}, {"+.0000", 0}};
    for (const auto& [offset, mhz] : cases)
        EXPECT_EQ(axt::encode_channel_block("146.5200", 1, offset, 1, 1, 1)[5] & 0x0F, mhz)
            << offset;
}

TEST(ChannelRecord, EncodingShortOrOddTextsStaysInBounds) {
    // characters beyond the text count as blanks; nothing is read past it
    const auto r = axt::encode_channel_block("14", 1, "", 1, 2, 1);
    // The mask keeps the used bit and the hundreds digit, and leaves out the step and reference
    // bits, which this text does not settle.
    EXPECT_EQ(r[0] & 0x8F, 0x81);
    EXPECT_EQ(r[6] & 0x03, 0);
}

axt::channel_row table_row(int number, const char* frequency, const char* offset,
                          const char* mode, const char* tone) {
    const std::string text =
        testing_support::channel_row_text(number, frequency, offset, mode, tone);
    // Zeroed first because copy adds no terminator; it takes at most row_length characters.
    axt::channel_row row{};
    text.copy(row.data(), axt::row_length);
    return row;
}

// A row is held when the record a Write makes of it reads back as the same row; an offset
// past the record's four megahertz bits has a message of its own.
TEST(ChannelRecord, SaysWhichRowsNoRecordHoldsExactly) {
    const char* const too_large = axt::offset_too_large_message;
    const char* const unheld = axt::unheld_value_message;
    struct Case {
        const char* offset;
        const char* mode;
        const char* tone;
        const char* message;  // nullptr: held
    };
    // 15.9950 is the largest offset here that fits. 20 would come back as 4 and 16 as 0, so these
    // are refused instead of being stored as another offset.
    const Case cases[] = {
        {"+15.9950", "Tone", "100.0", nullptr},
        {"-15.9950", "T/TSQ", " 88.5", nullptr},
        {" 00.6000", "None", "None ", nullptr},  // a blank sign keeps its offset
        {"-00.0000", "None", "None ", nullptr},  // a minus keeps a zero offset
        {"-16.0000", "None", "None ", too_large},
        {"+20.0000", "Tone", "100.0", too_large},
        {"+99.9950", "None", "None ", too_large},
        {"+00.60??", "None", "None ", unheld},   // no step code for the last two digits
        {"+00.6000", "Tone", "?????", unheld},   // no tone of the list
    };
    // the texts, not their addresses: a literal may have one in each program part
    const auto text = [](const char* message) { return std::string(message ? message : "held"); };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.offset) + " " + c.tone);
        EXPECT_EQ(text(axt::unheld_row_message(table_row(7, "146.5200", c.offset, c.mode, c.tone))),
                  text(c.message));
    }

    // A table: blank rows are held; the first row that is not is named.
    std::array<axt::channel_row, axt::channel_count> rows{};
    // The blank rows are numbered from 0, which makes 0 a real channel and leaves -1 to mean that
    // none was found.
    for (int n = 0; n < axt::channel_count; ++n)
        axt::format_blank_row(rows[static_cast<std::size_t>(n)].data(), n);
    EXPECT_EQ(axt::first_unheld_channel(rows), -1);
    EXPECT_EQ(axt::unheld_channel_text(rows), "");
    // Row 3 is held and must be passed over. Rows 15 and 150 both fail, with different messages,
    // so the text shows that the message belongs to the row named.
    rows[3] = table_row(3, "146.5200", "+15.9950", "None", "None ");
    rows[15] = table_row(15, "146.5200", "+20.0000", "None", "None ");
    rows[150] = table_row(150, "146.5200", "+00.60??", "None", "None ");
    EXPECT_EQ(axt::unheld_channel_text(rows), "Offset Too Large For The Radio; Channel 15");
    // Spoiled last but lower in number: the search goes by channel, so 12 now comes before 15.
    rows[12] = table_row(12, "146.5200", "-16.0000", "None", "None ");
    EXPECT_EQ(axt::first_unheld_channel(rows), 12);
    EXPECT_EQ(axt::unheld_channel_text(rows), "Offset Too Large For The Radio; Channel 12");
}

}  // namespace
