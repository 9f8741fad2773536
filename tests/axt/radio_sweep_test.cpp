// A fault at every transaction of a whole Read and a whole Write: the simulated radio
// leaves every Nth transaction unacknowledged, for each N up to the length of a clean run.
// Every run must end with one of the radio commands' failure messages (or none) and the
// state that goes with it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>

#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "platform/link/link.h"
#include "platform/link/link_test_hooks.h"
#include "platform/os/monotonic_test_hooks.h"
#include "tests/support/eeprom_radio.h"
#include "tests/support/eeprom_screen.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

const record_bytes programmed = {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C};
const std::string programmed_row = channel_row_text(3, "146.5200", "+00.6000", "Tone", "100.0");

// Beyond this period no retried unit can meet two faults, so the run must succeed.
constexpr int longest_unit = 48;  // the information block write: 16 x 3 start conditions

class Sweep : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        monotonic_use_virtual(true);
        start_inprocess_screen();
    }
    void SetUp() override {
        path_ = make_temp_dir() + "/radio.bin";
        axt::printer_port = 1;
        monotonic_virtual_spins(true);  // many transfers: the bus waits pass at once
    }
    void TearDown() override {
        link_trace_enable(false);
        axt::release_port();
    }
    void connect(const std::string& image, int period) {
        write_file(path_, image);
        use_simulated_radio(path_, period > 0 ? "flaky=" + std::to_string(period) : "");
        take_new_dumps();
    }
    // The one message a run showed ("" for none); fails when it showed more than one.
    static std::string message_shown() {
        const auto dumps = take_new_dumps();
        EXPECT_LE(dumps.size(), 1u) << "only the first failure is reported";
        if (dumps.empty()) return "";
        static const std::regex known(
            "The Unit is Not Responding|Information Block Write Failed|"
            "(Read|Write) Operation Failed; Channel [0-9]+|Invalid Data; Channel [0-9]+");
        std::smatch m;
        const std::string text = dumps[0].all();
        if (std::regex_search(text, m, known)) return m.str();
        ADD_FAILURE() << "an unexpected screen:\n" << text;
        return "?";
    }
    // Transactions of a clean run, counted as start conditions on the trace.
    template <typename Run>
    int clean_run_length(const std::string& image, Run run) {
        connect(image, 0);
        link_trace_enable(true);
        link_trace().clear();
        run();
        const int n = static_cast<int>(decode_bus(link_trace()).size());
        link_trace_enable(false);
        EXPECT_EQ(message_shown(), "");
        return n;
    }
    std::string path_;
};

std::string row_of(int n) { return std::string(axt::channel_list[static_cast<std::size_t>(n)].data()); }
bool is_blank(int n) { return axt::channel_list[static_cast<std::size_t>(n)][10] == ' '; }

TEST_F(Sweep, Read) {
    std::string image = fresh_radio_image(1280);  // 40 channels, two blocks of records
    image[0x301] = '\x00';
    image[0x302] = '\x00';
    put_record(image, 0, programmed);
    put_record(image, 3, programmed);
    put_record(image, 20, programmed);
    // Where the device's address counter stands before channels 0 and 20 are read: the
    // first byte of a record read from there would pass as a valid 446 MHz channel.
    image[0x311] = '\x84';
    image[0x3D0] = '\x84';
    const std::string sentinel = channel_row_text(150, "446.0050", " 00.0000", "None", "None ");

    const auto run = [&] {
        axt::new_channel_list();
        std::memcpy(axt::channel_list[150].data(), sentinel.c_str(), sentinel.size() + 1);
        axt::is_saved = 1;
        axt::lcd_display = 1;
        axt::write_protect = 1;
        axt::max_channel = 0;
        axt::read_all();
    };
    const int length = clean_run_length(image, run);
    ASSERT_GT(length, 200);
    std::map<std::string, int> outcomes;
    for (int period = 1; period <= length + 1; ++period) {
        SCOPED_TRACE("flaky=" + std::to_string(period));
        connect(image, period);
        run();
        const std::string message = message_shown();
        ++outcomes[message.substr(0, 14)];
        if (message.empty()) {
            EXPECT_EQ(axt::max_channel, 40);
            for (int n = 0; n < axt::channel_count; ++n) {
                if (n == 0 || n == 3 || n == 20) {
                    EXPECT_EQ(row_of(n).substr(10), programmed_row.substr(10)) << n;
                } else {
                    EXPECT_TRUE(is_blank(n)) << n;
                }
            }
            EXPECT_EQ(axt::is_saved, 0);
            EXPECT_EQ(axt::lcd_display, 2);
            EXPECT_EQ(axt::write_protect, 2);
        } else if (message == "The Unit is Not Responding") {
            EXPECT_EQ(row_of(150), sentinel);
            EXPECT_TRUE(is_blank(3));
            EXPECT_EQ(axt::is_saved, 1);
            EXPECT_EQ(axt::lcd_display, 1);
        } else {
            for (int n = 0; n < axt::channel_count; ++n) {
                EXPECT_TRUE(is_blank(n)) << n;
            }
            EXPECT_EQ(axt::is_saved, 0);
            EXPECT_EQ(axt::lcd_display, 2);
            EXPECT_EQ(axt::write_protect, 2);
        }
        if (period > longest_unit) {
            EXPECT_EQ(message, "") << "a lone fault is retried";
        }
        TearDown();
    }
    for (const auto& [m, count] : outcomes) std::printf("read  %-16s %d\n", m.empty() ? "(complete)" : m.c_str(), count);
}

TEST_F(Sweep, Write) {
    std::string image = fresh_radio_image(1024);
    image[0x301] = '\x00';
    const auto run = [&] {
        axt::new_channel_list();
        for (int n = 0; n < 20; ++n) {
            const std::string r = channel_row_text(n, "146.5200", "+00.6000", "Tone", "100.0");
            std::memcpy(axt::channel_list[static_cast<std::size_t>(n)].data(), r.c_str(), r.size() + 1);
        }
        axt::is_saved = 1;
        axt::lcd_display = 1;
        axt::write_protect = 1;
        axt::max_channel = 0;
        axt::write_all();
    };
    const int length = clean_run_length(image, run);
    ASSERT_GT(length, 500);
    const std::regex channel_failed("Write Operation Failed; Channel ([0-9]+)");
    std::map<std::string, int> outcomes;
    for (int period = 1; period <= length + 1; ++period) {
        SCOPED_TRACE("flaky=" + std::to_string(period));
        connect(image, period);
        run();
        const std::string message = message_shown();
        const std::string after = read_file(path_);
        ++outcomes[message.substr(0, 14)];
        std::smatch m;
        int written = 0;  // records that must hold the table
        int untouched = 0;  // records from here on must be as they were
        if (message.empty()) {
            written = untouched = 20;
        } else if (std::regex_match(message, m, channel_failed)) {
            written = std::stoi(m[1]);
            untouched = written + 1;  // the failing record may be half written
        } else {
            EXPECT_TRUE(message == "The Unit is Not Responding" ||
                        message == "Information Block Write Failed")
                << message;
        }
        for (int n = 0; n < 20; ++n) {
            if (n < written) {
                EXPECT_EQ(get_record(after, n), programmed) << n;
            }
            if (n >= untouched) {
                EXPECT_EQ(get_record(after, n), get_record(image, n)) << n;
            }
        }
        if (written > 0 || message.empty()) {
            EXPECT_EQ(static_cast<std::uint8_t>(after[0x301]), 0x5A);
        }
        if (message == "The Unit is Not Responding") {
            EXPECT_EQ(after, image);
        }
        EXPECT_EQ(axt::is_saved, 1) << "a write changes no program state";
        EXPECT_EQ(row_of(5).substr(10), programmed_row.substr(10));
        if (period > longest_unit) {
            EXPECT_EQ(message, "") << "a lone fault is retried";
        }
        TearDown();
    }
    for (const auto& [m, count] : outcomes) std::printf("write %-16s %d\n", m.empty() ? "(complete)" : m.c_str(), count);
}

}  // namespace
