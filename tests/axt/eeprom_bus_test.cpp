// The bit level of the two-wire bus, checked on the line trace of the simulated adapter.
#include <gtest/gtest.h>

#include <cstdlib>

#include "axt/axt.h"
#include "axt/eeprom.h"
#include "platform/link/link_test_hooks.h"
#include "platform/os/monotonic.h"
#include "platform/os/monotonic_test_hooks.h"
#include "platform/pc/pc.h"
#include "tests/support/eeprom_radio.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

class Bus : public ::testing::Test {
protected:
    void SetUp() override {
        monotonic_use_virtual(true);
        dir_ = make_temp_dir();
        image_ = fresh_radio_image(1024);
        image_[0x305] = '\xC1';
    }
    void TearDown() override {
        link_trace_enable(false);
        axt::release_port();
    }
    // Chooses LPT1 on a simulated radio and starts tracing from a known data register.
    void connect(const std::string& options = "", std::uint8_t initial = 0xF3) {
        write_file(dir_ + "/radio.bin", image_);
        use_simulated_radio(dir_ + "/radio.bin", options);
        axt::printer_port = 1;
        axt::set_port();
        ASSERT_NE(axt::port, 0);
        chosen_link()->write_data(initial);
        axt::set_port();  // takes the register as it now stands
        link_trace_enable(true);
        link_trace().clear();
    }
    std::vector<std::uint8_t> writes() const { return data_writes(link_trace()); }

    std::string dir_;
    std::string image_;
};

TEST_F(Bus, StartAndStopChangeOneLineAtATimeKeepingTheOtherBits) {
    connect("", 0xF3);
    axt::start();
    // data released, clock released, data pulled (the start), clock pulled
    EXPECT_EQ(writes(), (std::vector<std::uint8_t>{0xF1, 0xF0, 0xF2, 0xF3}));
    EXPECT_EQ(chosen_link()->data() & 0x03, 0x03);

    link_trace().clear();
    axt::stop();
    // clock low and data low back to back, clock released, data released (the stop), clock low
    EXPECT_EQ(writes(), (std::vector<std::uint8_t>{0xF3, 0xF3, 0xF2, 0xF0, 0xF1}));
    EXPECT_EQ(chosen_link()->data() & 0x03, 0x01);

    link_trace().clear();
    axt::clock();
    EXPECT_EQ(writes(), (std::vector<std::uint8_t>{0xF1, 0xF0, 0xF1}));
}

TEST_F(Bus, SendByteSetsDataBeforeEachClockPulseHighestBitFirst) {
    connect("", 0x01);
    axt::send_byte(0xA1);
    const auto w = writes();
    ASSERT_EQ(w.size(), 32u);  // per bit: the data change and a clock of three changes
    const int expected_bit1[8] = {0, 1, 0, 1, 1, 1, 1, 0};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ((w[4 * i] >> 1) & 1, expected_bit1[i]);
        EXPECT_EQ(w[4 * i + 1] & 1, 1);  // clock low
        EXPECT_EQ(w[4 * i + 2] & 1, 0);  // clock released
        EXPECT_EQ(w[4 * i + 3] & 1, 1);  // clock low
    }
    EXPECT_EQ(chosen_link()->data() & 0x02, 0);
}

TEST_F(Bus, IsackReportsTheDataLineSampledWhileTheClockIsReleased) {
    struct Case {
        const char* name;
        const char* options;
        std::uint8_t byte;
        int expected;
    };
    const Case cases[] = {
        {"device answers", "", 0xA6, 1},
        {"device answers its read form", "", 0xA7, 1},
        {"nothing answers", "unplugged", 0xA7, 0},
        // the adapter's own data output, low after a 0 bit, must not pass for an answer
        {"nothing answers a byte ending in 0", "unplugged", 0xA6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connect(c.options);
        axt::start();
        axt::send_byte(c.byte);
        link_trace().clear();
        EXPECT_EQ(axt::isack(), c.expected);
        // clock low, data released, clock released, the sample, clock low
        const auto& t = link_trace();
        ASSERT_EQ(t.size(), 5u);
        EXPECT_EQ(t[0].kind, link_trace_event::write_data);
        EXPECT_EQ(t[0].value & 0x01, 0x01);
        EXPECT_EQ(t[1].value & 0x03, 0x01);
        EXPECT_EQ(t[2].value & 0x03, 0x00);
        EXPECT_EQ(t[3].kind, link_trace_event::read_status);
        EXPECT_EQ((t[3].value & 0x80) == 0, c.expected == 1);
        EXPECT_EQ(t[4].value & 0x03, 0x01);
        axt::stop();
        TearDown();
    }
}

TEST_F(Bus, GetByteSamplesEachBitBeforeItsClockPulse) {
    connect();
    // a random read of address 0x305, which holds C1
    axt::start();
    axt::send_byte(0xA6);
    ASSERT_EQ(axt::isack(), 1);
    axt::send_byte(0x05);
    ASSERT_EQ(axt::isack(), 1);
    axt::start();
    axt::send_byte(0xA7);
    ASSERT_EQ(axt::isack(), 1);
    const std::uint8_t before = chosen_link()->data();
    link_trace().clear();
    EXPECT_EQ(axt::get_byte(), 0xC1);
    std::vector<int> samples;
    std::uint8_t last_write = before;
    for (const auto& e : link_trace()) {
        ASSERT_NE(e.kind, link_trace_event::read_data);
        if (e.kind == link_trace_event::write_data) {
            EXPECT_EQ(e.value & 0x02, 0) << "get_byte must leave the data line released";
            last_write = e.value;
        } else {
            EXPECT_EQ(last_write & 1, 1) << "sampled while the clock is low";
            samples.push_back(e.value >> 7);
        }
    }
    EXPECT_EQ(samples, (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 1}));
    axt::stop();
}

TEST_F(Bus, SetPortTakesTheTableEntryOfPorts1To3Only) {
    use_port(2, "none");
    connect();
    for (int chosen : {0, 4, -1}) {
        axt::printer_port = chosen;
        axt::set_port();
        EXPECT_EQ(axt::port, 0x378) << "printer_port " << chosen << " keeps the port";
    }
    axt::printer_port = 2;
    axt::set_port();
    EXPECT_EQ(axt::port, 0) << "LPT2 does not exist";
    axt::printer_port = 1;
    axt::set_port();
    EXPECT_EQ(axt::port, 0x378);
    use_own_port(2);
}

TEST_F(Bus, AMissingPortIsNeverTouched) {
    use_port(2, "none");
    connect();
    axt::printer_port = 2;
    axt::set_port();
    ASSERT_EQ(axt::port, 0);
    link_trace().clear();
    axt::start();
    axt::send_byte(0xA6);
    EXPECT_EQ(axt::isack(), 0);
    EXPECT_EQ(axt::get_byte(), 0xFF);
    axt::stop();
    std::uint8_t buf[4] = {};
    EXPECT_EQ(axt::block_read(buf, 0x300, 4), 0);
    EXPECT_EQ(axt::eeprom_size_check(0xA7), 0);
    EXPECT_TRUE(link_trace().empty());
    axt::printer_port = 1;
    use_own_port(2);
}

TEST_F(Bus, EveryLineChangeIsOnePortWrite) {
    connect("", 0xFC);
    std::uint8_t got[3] = {};
    const std::uint8_t put[2] = {0x5A, 0xA5};
    ASSERT_EQ(axt::block_write(put, 0x340, 2), 1);
    ASSERT_EQ(axt::block_read(got, 0x305, 3), 1);
    EXPECT_EQ(got[0], 0xC1);
    std::size_t writes = 0, status_reads = 0;
    for (const auto& e : link_trace()) {
        ASSERT_NE(e.kind, link_trace_event::read_data) << "a line change read the register back";
        if (e.kind == link_trace_event::write_data) {
            ++writes;
            EXPECT_EQ(e.value & 0xFC, 0xFC) << "the six other bits keep the value found";
        } else {
            ++status_reads;
        }
    }
    // per byte written and read back: 117 line changes and 3 samples, then 145 and 11;
    // per byte read 145 and 11, and the wake-up's 4 + 36 + 5 and its acknowledge
    EXPECT_EQ(writes, 2u * (117 + 145) + 45 + 3u * 145);
    EXPECT_EQ(status_reads, 2u * (3 + 11) + 1 + 3u * 11);
}

// Every wait of the bus lasts at least 5 us of real time, whatever delay_time says; a step
// that lost one of its waits would end sooner than its count allows.
TEST(BusWait, EveryStepWaitsAtLeastFiveMicrosecondsPerWait) {
    monotonic_use_virtual(false);
    axt::release_port();  // no port: the waits alone
    axt::delay_time = 1;
    struct Case {
        const char* name;
        void (*step)();
        std::uint64_t waits;
    };
    const Case cases[] = {
        {"start", [] { axt::start(); }, 4},
        {"stop", [] { axt::stop(); }, 3},
        {"clock", [] { axt::clock(); }, 3},
        {"isack", [] { (void)axt::isack(); }, 3},
        {"send_byte", [] { axt::send_byte(0x55); }, 24},
        {"get_byte", [] { (void)axt::get_byte(); }, 24},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = monotonic_now_us();
        c.step();
        EXPECT_GE(monotonic_now_us() - before, 5 * c.waits) << c.name;
    }
}

TEST(Delay, ACountOfZeroIsOnePassNotTwoToTheThirtyTwo) {
    monotonic_use_virtual(false);
    const std::uint64_t before = monotonic_now_us();
    axt::delay1(0);
    axt::delay1(1);
    // 2^32 passes take seconds on any processor
    EXPECT_LT(monotonic_now_us() - before, 1000000u);
}

}  // namespace
