// Radio images: Intel HEX both ways, the checks an image must pass, and tables in and out of
// an image as a Read and a Write move them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "axt/image.h"
#include "platform/link/radio_image.h"
#include "tests/support/eeprom_radio.h"
#include "tests/support/radio_files.h"

namespace {

using testing_support::channel_row_text;
using testing_support::intel_hex_record;

// Byte i holds i * 7 + 3 modulo 256 (03, 0A, 11 and so on), so neighbouring bytes differ and a
// shifted byte shows. The size must be above 0x300, because that byte is then set to A5, the value
// image_fault looks for.
axt::radio_image counting_image(std::size_t size) {
    axt::radio_image image(size);
    for (std::size_t i = 0; i < size; ++i) image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    image[0x300] = 0xA5;
    return image;
}

TEST(IntelHex, WritesSixteenBytesARecordAndReadsThemBack) {
    const axt::radio_image image = counting_image(1280);
    const std::string hex = axt::intel_hex(image);
    // A full record is 45 characters: the colon, 42 hex digits and CR LF. The checksum makes all
    // its bytes sum to zero modulo 256: the length 10 and the data add up to 0x388, hence 78.
    EXPECT_EQ(hex.substr(0, 45), ":10000000030A11181F262D343B424950575E656C78\r\n");
    EXPECT_EQ(hex.substr(hex.size() - 13), ":00000001FF\r\n");
    EXPECT_EQ(std::count(hex.begin(), hex.end(), '\n'), 1280 / 16 + 1);
    axt::radio_image back;
    std::string error;
    ASSERT_TRUE(axt::parse_intel_hex(hex, back, error)) << error;
    EXPECT_EQ(back, image);
}

TEST(IntelHex, NamesTheLineOfABadRecord) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Four bytes at address 0; the checksum is F2 because 04 + 01 + 02 + 03 + 04 is 0E. Most cases
    // that start with it have their fault on a later line, so the parser must count lines to name
    // the right one.
    const std::string good = ":0400000001020304F2\n";
    const std::string end = ":00000001FF\n";
    auto record = [](unsigned type, unsigned address, const std::vector<std::uint8_t>& data) {
        return intel_hex_record(type, address, data) + "\n";
    };
    // With this base, one byte at offset 0xFFFF ends at 0x100000000, which 32-bit arithmetic would
    // turn into 0, an address inside the image.
    const std::string linear_top = record(0x04, 0, {0xFF, 0xFF});    // base 0xFFFF0000
    const std::string segment_top = record(0x02, 0, {0xFF, 0xFF});   // base 0xFFFF0
    // Several cases sit just past a limit: 0x7FE plus 4 bytes ends at 0x802, beyond 0x800, and
    // segment 0x0080, times 16, starts at exactly 2048. Segment 0x0010 puts offset 0 at 0x100, so
    // that record meets the one at 0x0100 although their offsets differ. Blank lines count in the
    // numbering but are no error themselves. Good data without an end record is still refused.
    const Case cases[] = {
        {good + ":0400100001020304F3\n" + end, "Line 2: Bad Checksum"},
        {good + "\n0400100001020304E2\n", "Line 3: Not An Intel HEX Record"},
        {good + ":04001000010203G4E2\n", "Line 2: Not An Intel HEX Record"},
        {good + ":040010000102030\n", "Line 2: Not An Intel HEX Record"},
        {":00\n", "Line 1: Not An Intel HEX Record"},
        {good + ":0500100001020304E1\n", "Line 2: Record Length Does Not Match Its Data"},
        {":FF00000001020304F9\n", "Line 1: Record Length Does Not Match Its Data"},
        {good + ":00000006FA\n", "Line 2: Unknown Record Type 06"},
        {":0407FE0001020304ED\n", "Line 1: Data Beyond 2048 Bytes"},
        {record(0x00, 0x0800, {0x12}) + end, "Line 1: Data Beyond 2048 Bytes"},
        {record(0x00, 0xFFFF, {0x12, 0x34}) + end, "Line 1: Data Beyond 2048 Bytes"},
        // An extended address whose sum with the offset and the length passes 4 GiB, or that
        // puts the data past the image in another segment: refused, never wrapped round.
        {linear_top + record(0x00, 0xFFFF, {0x01}) + end, "Line 2: Data Beyond 2048 Bytes"},
        {linear_top + record(0x00, 0xFFF0, std::vector<std::uint8_t>(16, 0xAA)) + end,
         "Line 2: Data Beyond 2048 Bytes"},
        {segment_top + record(0x00, 0xFFFF, {0x01}) + end, "Line 2: Data Beyond 2048 Bytes"},
        {record(0x04, 0, {0x00, 0x01}) + record(0x00, 0, {0x01}) + end, "Line 2: Data Beyond 2048 Bytes"},
        {record(0x02, 0, {0x00, 0x80}) + record(0x00, 0, {0x01}) + end, "Line 2: Data Beyond 2048 Bytes"},
        {record(0x04, 0, {}) + end, "Line 1: Record Type 04 Must Hold 2 Bytes"},
        {record(0x02, 0, {0x00, 0x10, 0x00}) + end, "Line 1: Record Type 02 Must Hold 2 Bytes"},
        // Two records for one byte: the second is refused, naming the first.
        {good + good + end, "Line 2: Overlaps The Data Of Line 1"},
        {good + "\n" + record(0x00, 0x0003, {0x09, 0x09}) + end, "Line 3: Overlaps The Data Of Line 1"},
        {record(0x00, 0x0100, {0x01}) + record(0x02, 0, {0x00, 0x10}) + record(0x00, 0, {0x02}) + end,
         "Line 3: Overlaps The Data Of Line 1"},
        {good, "No End Record :00000001FF"},
        {"", "No End Record :00000001FF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        axt::radio_image image;
        std::string error;
        EXPECT_FALSE(axt::parse_intel_hex(c.text, image, error));
        EXPECT_EQ(error, c.error);
    }
}

// Extended addresses that stay inside the image place their data there; records that only
// touch (one ends where the next begins) are no overlap.
TEST(IntelHex, PlacesDataByItsExtendedAddress) {
    // The first base puts offset 2 at 0x102. The type 04 record then replaces that base with 0, so
    // 0x0104 is taken as it stands. The type 05 record must be accepted without adding bytes to
    // the image.
    const std::string text = intel_hex_record(0x02, 0, {0x00, 0x10}) + "\r\n" +  // base 0x100
                             intel_hex_record(0x00, 0x0002, {0x11, 0x22}) + "\r\n" +
                             intel_hex_record(0x04, 0, {0x00, 0x00}) + "\r\n" +  // base 0
                             intel_hex_record(0x00, 0x0104, {0x33}) + "\r\n" +
                             intel_hex_record(0x05, 0, {0x00, 0x00, 0x01, 0x00}) + "\r\n" +
                             ":00000001FF\r\n";
    axt::radio_image image;
    std::string error;
    ASSERT_TRUE(axt::parse_intel_hex(text, image, error)) << error;
    ASSERT_EQ(image.size(), 0x105u);
    EXPECT_EQ(image[0x102], 0x11);
    EXPECT_EQ(image[0x103], 0x22);
    EXPECT_EQ(image[0x104], 0x33);
    EXPECT_EQ(image[0x101], 0xFF);
}

TEST(IntelHex, LeavesBytesNoRecordGivesErased) {
    axt::radio_image image;
    std::string error;
    // One byte at address 4 makes an image of five bytes. Parsing accepts that size; whether an
    // image fits a radio is for image_fault to judge.
    ASSERT_TRUE(axt::parse_intel_hex(":0100040012E9\r\n:00000001FF\r\n", image, error)) << error;
    EXPECT_EQ(image, (axt::radio_image{0xFF, 0xFF, 0xFF, 0xFF, 0x12}));
}

// What a Read or a Write requires of a radio, an image must have.
TEST(RadioImage, RefusesWrongSizesAndAMissingCheckByte) {
    struct Case {
        std::size_t size;
        int check_byte;  // -1: the image is too short to hold one
        std::string fault;
    };
    const Case cases[] = {
        {1024, 0xA5, ""},
        {1792, 0xA5, ""},
        {2048, 0xA5, ""},
        {1023, -1, "1023 Bytes, Not 1024..2048 In Steps Of 256"},
        {1100, 0xA5, "1100 Bytes, Not 1024..2048 In Steps Of 256"},
        {2304, 0xA5, "2304 Bytes, Not 1024..2048 In Steps Of 256"},
        {0, -1, "0 Bytes, Not 1024..2048 In Steps Of 256"},
        {2048, 0xFF, "No Radio Set-Up, Byte 300 Is FF, Not A5"},
        {1024, 0x00, "No Radio Set-Up, Byte 300 Is 00, Not A5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // The fill leaves FF at 0x300 in the 1023-byte image too, so the message expected for it
        // shows that the size is judged before the check byte.
        axt::radio_image image(c.size, 0xFF);
        if (c.check_byte >= 0) image[0x300] = static_cast<std::uint8_t>(c.check_byte);
        EXPECT_EQ(axt::image_fault(image), c.fault);
    }
}

TEST(RadioImage, CapacityComesFromTheSize) {
    const std::pair<std::size_t, int> sizes[] = {{1024, 20}, {1280, 40}, {1536, 60}, {1792, 80},
                                                 {2048, 100}};
    // The first 1024 bytes hold 20 channels and each further 256 add 20: 1536 gives 20 + 2 * 20 =
    // 60.
    for (const auto& [size, channels] : sizes) EXPECT_EQ(axt::image_capacity(size), channels);
}

// Fills the first and last channels of a 1024-byte image, 0 and 19, and one between them. A filled
// channel above 19 would make encode_image refuse that size.
axt::channel_plan edge_plan() {
    axt::channel_plan plan = axt::blank_plan();
    auto put = [&plan](int n, const std::string& row) {
        // Copies the text without a terminator, so it must fit the row, and whatever blank_plan
        // put after it stays.
        std::copy(row.begin(), row.end(), plan.rows[static_cast<std::size_t>(n)].begin());
    };
    put(0, channel_row_text(0, "146.5200", "+00.6000", "Tone", "100.0"));
    put(7, channel_row_text(7, "145.6125", "-00.6000", "T/TSQ", " 88.5"));
    put(19, channel_row_text(19, "999.9950", " 00.0000", "None", "None "));
    plan.lcd_display = 2;
    plan.write_protect = 2;
    return plan;
}

TEST(RadioImage, EncodesAsAWriteAndDecodesAsARead) {
    const axt::radio_image fresh = factory_radio_image(1024);
    axt::radio_image image = fresh;
    std::string error;
    ASSERT_TRUE(axt::encode_image(edge_plan(), image, error)) << error;

    // The records a Write puts at channel 0's and 7's addresses, the options in bytes 1 and 2.
    EXPECT_EQ(testing_support::get_record(std::string(image.begin(), image.end()), 0),
              (testing_support::record_bytes{0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C}));
    EXPECT_EQ(image[0x301], 0x00);
    EXPECT_EQ(image[0x302], 0x00);
    axt::channel_plan back;
    ASSERT_TRUE(axt::decode_image(image, back, error)) << error;
    // All rows are compared, so the channels past the 20 this image holds must come back blank, as
    // edge_plan has them.
    EXPECT_EQ(back.rows, edge_plan().rows);
    EXPECT_EQ(back.lcd_display, 2);
    EXPECT_EQ(back.write_protect, 2);
}

// Every byte but the two option bytes and the records of the channels the image holds
// stays as it was, as a Write leaves it in the radio.
TEST(RadioImage, KeepsEveryByteAWriteKeeps) {
    const axt::radio_image before = counting_image(1536);
    axt::radio_image image = before;
    std::string error;
    ASSERT_TRUE(axt::encode_image(edge_plan(), image, error)) << error;
    for (std::size_t a = 0; a < image.size(); ++a) {
        // The check byte at 0x300 is not among the exceptions, so it too must survive the
        // encoding.
        bool written = a == 0x301 || a == 0x302;
        for (int n = 0; n < 60; ++n) {
            const std::size_t record = testing_support::record_address(n);
            // A record covers 8 bytes, up to but not including record + 8. Blank channels are
            // excepted as well, since their records may also be rewritten.
            written = written || (a >= record && a < record + 8);
        }
        if (!written) {
            EXPECT_EQ(image[a], before[a]) << "address " << a;
        }
    }
}

TEST(RadioImage, RefusesChannelsBeyondItsCapacity) {
    axt::channel_plan plan = edge_plan();
    // Channels count from 0, so 20 is the 21st, one more than a 1024-byte image holds.
    const std::string row = channel_row_text(20, "146.5200", " 00.0000", "None", "None ");
    std::copy(row.begin(), row.end(), plan.rows[20].begin());
    axt::radio_image image = factory_radio_image(1024);
    const axt::radio_image before = image;
    std::string error;
    EXPECT_FALSE(axt::encode_image(plan, image, error));
    EXPECT_EQ(error, "Channel 20 Lies Beyond The 20 Channels Of A 1024-Byte Image");
    // Channels 0, 7 and 19 of this plan would fit, yet none of them may be left written after a
    // refusal.
    EXPECT_EQ(image, before);
}

TEST(RadioImage, AnInvalidRecordGivesTheReadsMessage) {
    const axt::radio_image fresh = factory_radio_image(2048);
    std::string bytes(fresh.begin(), fresh.end());
    // The record differs from the one channel 0 of edge_plan encodes to only in its second byte,
    // A6 for 46, so that byte alone must make it invalid. Channel 57 lies within the 100 that 2048
    // bytes hold.
    testing_support::put_record(bytes, 57, {0x81, 0xA6, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C});
    axt::channel_plan plan = edge_plan();
    std::string error;
    EXPECT_FALSE(axt::decode_image(axt::radio_image(bytes.begin(), bytes.end()), plan, error));
    EXPECT_EQ(error, "Invalid Data; Channel 57");
    // The plan goes in already filled, which lets this show that a failed decode leaves the
    // caller's rows alone instead of half replaced.
    EXPECT_EQ(plan.rows, edge_plan().rows);
}

}  // namespace
