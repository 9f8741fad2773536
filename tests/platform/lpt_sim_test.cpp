// The simulated adapter and radio as an EEPROM, driven at the level of the port lines by a
// small two-wire master written here, on port objects opened from their descriptions; and
// the BIOS port table of the ports bound to them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/link/link.h"
#include "platform/link/link_test_hooks.h"
#include "platform/os/monotonic.h"
#include "platform/os/monotonic_test_hooks.h"
#include "platform/pc/pc.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

// Bits of the data register. A set bit pulls its line low and a clear bit releases it, so the
// names tell what a 1 does.
constexpr std::uint8_t clock_low = 0x01;
constexpr std::uint8_t data_low = 0x02;

// The master side of the bus, one line change per data-register write.
struct line_master {
    // Not owned. The fixture points it at the new port after each open, and it must not be used
    // once that port is closed.
    link_port* port = nullptr;

    // Reads the register back first so that the other line keeps its state. Two lines changing in
    // one write could look like a start or a stop to the device.
    void set(std::uint8_t bit, bool pulled) {
        const std::uint8_t v = port->read_data();
        port->write_data(static_cast<std::uint8_t>(pulled ? (v | bit) : (v & ~bit)));
    }
    // The level on the wire, not what the master wrote: it is low when either the master or the
    // device pulls it.
    bool data_high() const { return (port->read_status() & 0x80) != 0; }
    // Expects the clock low and the data line already set, since the device takes the bit while
    // the clock is high.
    void pulse() {
        set(clock_low, false);
        set(clock_low, true);
    }
    // Data falls while the clock is high. Data is released first, while the clock may still be
    // low, so the same steps also make a repeated start in the middle of a transaction. The clock
    // ends low, ready for the first bit.
    void start() {
        set(data_low, false);
        set(clock_low, false);
        set(data_low, true);
        set(clock_low, true);
    }
    // Data rises while the clock is high. The clock is pulled low before data is, because data
    // falling under a high clock would be a start.
    void stop() {
        set(clock_low, true);
        set(data_low, true);
        set(clock_low, false);
        set(data_low, false);
        set(clock_low, true);
    }
    // A one is sent by releasing the line and a zero by pulling it, hence the negation.
    void send_bit(bool one) {
        set(data_low, !one);
        pulse();
    }
    // Sends a byte and releases data for the ninth clock; true when it was acknowledged.
    bool send(std::uint8_t byte) {
        for (int bit = 7; bit >= 0; --bit) send_bit(((byte >> bit) & 1) != 0);
        set(data_low, false);
        set(clock_low, false);
        // The device acknowledges by pulling data low during the ninth clock, so the line is
        // sampled before the clock falls again.
        const bool ack = !data_high();
        set(clock_low, true);
        return ack;
    }
    // Data is released first, or the master's own pull would turn every bit into a zero. The ninth
    // bit is the master's: low asks for another byte, high ends the read and makes the device let
    // go of the line.
    std::uint8_t receive(bool ack) {
        set(data_low, false);
        std::uint8_t byte = 0;
        for (int bit = 7; bit >= 0; --bit) {
            set(clock_low, false);
            if (data_high()) byte = static_cast<std::uint8_t>(byte | (1 << bit));
            set(clock_low, true);
        }
        send_bit(!ack);
        return byte;
    }

    // Address bits 8 to 10, the block, go into bits 1 to 3 of the device byte: 0x335 >> 7 is 6,
    // which gives 0xA6. The low eight bits follow as a byte of their own.
    static std::uint8_t write_form(int address) {
        return static_cast<std::uint8_t>(0xA0 | ((address >> 7) & 0x0E));
    }
    // Random read: returns -1 when any part was not acknowledged.
    int read_at(int address) {
        // The address is sent in the write form, then a repeated start turns the transaction into
        // a read. No stop comes between them and no data byte is sent, so nothing is written. On a
        // missing acknowledge it returns without a stop, and the next start begins afresh.
        start();
        if (!send(write_form(address)) || !send(static_cast<std::uint8_t>(address))) return -1;
        start();
        if (!send(write_form(address) | 1)) return -1;
        const int byte = receive(false);
        stop();
        return byte;
    }
    // Reads from wherever the device's address counter stands. Returns -1 when the device byte is
    // not acknowledged.
    int read_current(int block = 0) {
        start();
        if (!send(static_cast<std::uint8_t>(0xA1 | (block << 1)))) return -1;
        const int byte = receive(false);
        stop();
        return byte;
    }
    // Sending ends at the first byte not acknowledged, but the stop is always sent. The stop is
    // also what makes the device store the bytes and begin its write cycle.
    bool write_at(int address, const std::vector<std::uint8_t>& bytes) {
        start();
        bool ok = send(write_form(address)) && send(static_cast<std::uint8_t>(address));
        for (const auto b : bytes) ok = ok && send(b);
        stop();
        return ok;
    }
    // An acknowledged read form is followed by its byte, as the device then drives the bus.
    bool selects(std::uint8_t device_address) {
        start();
        const bool ack = send(device_address);
        if (ack && (device_address & 1) != 0) (void)receive(false);
        stop();
        return ack;
    }
};

// Gives each test a directory and a 2048-byte image of its own, and a bus master tied to the port
// that plug opened last. image_ is the expected content: writes over the bus reach the file but
// not this copy, so at() gives the value from before a write.
class SimRadio : public ::testing::Test {
protected:
    void SetUp() override {
        // On the virtual clock time passes only in waits, so write cycles are exact and cost no
        // real time.
        monotonic_use_virtual(true);
        dir_ = make_temp_dir();
        image_.resize(2048);
        // Neighbouring bytes differ by 13, so an address that is off by one reads a wrong value.
        for (std::size_t i = 0; i < image_.size(); ++i) image_[i] = static_cast<char>(i * 13 + 5);
    }
    void TearDown() override {
        // Trace, bound ports and clock are shared by the whole process, so they are put back for
        // the tests that follow.
        link_trace_enable(false);
        link_.reset();
        release_printer_ports();
        monotonic_use_virtual(false);
    }
    std::string path() const { return dir_ + "/radio.bin"; }
    std::uint8_t at(int address) const {
        // char may be signed; without the cast a byte such as 0xCC would become negative and never
        // equal the value read from the bus.
        return static_cast<std::uint8_t>(image_.at(static_cast<std::size_t>(address)));
    }
    // Opens a port on the image; false, with the reason in error_, when it was refused.
    bool plug(const std::string& options = "", bool write_image = true) {
        if (write_image) write_file(path(), image_);
        // The old port is closed before the file is opened again. The image has been rewritten by
        // then, so each plug starts from the original bytes unless write_image is false.
        link_.reset();
        const std::string spec = "sim:" + path() + (options.empty() ? "" : "," + options);
        link_ = link_open(spec, "AXT_LPT1", error_);
        // Null when the open was refused, so the bus may be used only after plug has returned
        // true.
        bus_.port = link_.get();
        return link_ != nullptr;
    }
    void finish_write_cycle() { dos_delay_ms(5); }

    std::string dir_;
    std::string image_;
    std::unique_ptr<link_port> link_;
    std::string error_;
    line_master bus_;
};

TEST_F(SimRadio, PortTableListsTheSimulatedPortAtItsBiosAddress) {
    write_file(path(), image_);
    bind_printer_port(1, "AXT_LPT1", "sim:" + path());
    ASSERT_EQ(bios_lpt_base(1), 0x378);
    EXPECT_EQ(lpt_name(1), "LPT1");
    link_port* port = bios_lpt_link(0x378);
    ASSERT_NE(port, nullptr);
    // A port is found by its exact base address only, not by the address of one of its other
    // registers.
    EXPECT_EQ(bios_lpt_link(0x379), nullptr);
    EXPECT_TRUE(port->abilities().lines);
    EXPECT_FALSE(port->abilities().transfers);
    // The data register reads back what was written, every bit of it.
    port->write_data(0xF3);
    EXPECT_EQ(port->read_data(), 0xF3);
    // Wired-AND: the master's own pulled data line reads low; released, the line is high.
    EXPECT_EQ(port->read_status() & 0x80, 0x00);
    port->write_data(0xF0);
    EXPECT_EQ(port->read_status() & 0x80, 0x80);
    // Named by its description when bound so.
    bind_printer_port(1, "--port", "sim:" + path(), "sim:" + path());
    EXPECT_EQ(lpt_name(1), "sim:" + path());
    bind_printer_port(1, "AXT_LPT1", "/dev/parport0");
}

// The addresses include both sides of a block boundary, 0x0FF and 0x100, and the first and last
// byte of the memory.
TEST_F(SimRadio, RandomReadsAnswerFromEveryBlock) {
    ASSERT_TRUE(plug());
    for (const int address : {0x000, 0x0FF, 0x100, 0x300, 0x30F, 0x5B8, 0x7C8, 0x7FF}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(bus_.read_at(address), at(address));
    }
}

TEST_F(SimRadio, CurrentAddressReadFollowsLastAccessAndRollsOver) {
    ASSERT_TRUE(plug());
    ASSERT_EQ(bus_.read_at(0x4A0), at(0x4A0));
    // Sent with block 0 although the last access was in block 4: the block bits of a read form do
    // not move the counter, which alone decides the address.
    EXPECT_EQ(bus_.read_current(), at(0x4A1));
    // Acknowledged bytes go on with the next address; the end of memory wraps to 0.
    ASSERT_EQ(bus_.read_at(0x7FE), at(0x7FE));
    bus_.start();
    // 0xAF is the read form of block 7. The counter stands at 0x7FF after the read above, so the
    // three bytes come from 0x7FF, 0x000 and 0x001.
    ASSERT_TRUE(bus_.send(0xAF));
    EXPECT_EQ(bus_.receive(true), at(0x7FF));
    EXPECT_EQ(bus_.receive(true), at(0x000));
    EXPECT_EQ(bus_.receive(false), at(0x001));
    bus_.stop();
    EXPECT_EQ(bus_.read_current(), at(0x002));
}

TEST_F(SimRadio, ByteWriteGoesToTheFileAndBlocksTheBusForItsCycle) {
    ASSERT_TRUE(plug());
    ASSERT_TRUE(bus_.write_at(0x335, {0x42}));
    // Stored at the stop, in the file at once.
    EXPECT_EQ(static_cast<std::uint8_t>(read_file(path()).at(0x335)), 0x42);
    // Within the write cycle nothing is acknowledged, a second write included.
    EXPECT_FALSE(bus_.selects(0xA6));
    // Nothing here has waited since the first write, so the clock still stands at the start of the
    // cycle. The probe below after 4 ms is still refused, and one more millisecond completes the
    // 5.
    EXPECT_FALSE(bus_.write_at(0x336, {0x43}));
    dos_delay_ms(4);
    EXPECT_FALSE(bus_.selects(0xA6));
    dos_delay_ms(1);
    EXPECT_TRUE(bus_.selects(0xA6));
    EXPECT_EQ(bus_.read_at(0x335), 0x42);
    EXPECT_EQ(bus_.read_at(0x336), at(0x336));  // the refused write left it alone
}

TEST_F(SimRadio, WriteCycleLastsFiveMillisecondsOfRealTime) {
    monotonic_use_virtual(false);
    ASSERT_TRUE(plug());
    // Taken before the write, so the time measured from here is never shorter than the time since
    // the cycle began.
    const std::uint64_t written = monotonic_now_us();
    ASSERT_TRUE(bus_.write_at(0x700, {0x11}));
    const bool refused_at_once = !bus_.selects(0xAE);
    const bool refused_in_time = monotonic_now_us() - written < 5000;
    // The early refusal is checked only if the probe finished within 5 ms. On a busy machine it
    // may come later, when an answer is correct too.
    if (refused_in_time) {
        EXPECT_TRUE(refused_at_once);
    }
    dos_delay_ms(6);
    EXPECT_TRUE(bus_.selects(0xAE));
}

// The counter wraps inside the page: 16 bytes unless page=8, where a 16-byte write puts its
// last 8 bytes over its first 8 and leaves the next page alone.
TEST_F(SimRadio, PageWriteRollsOverInsideItsPage) {
    struct Case {
        const char* options;
        int address;
        std::vector<std::uint8_t> bytes;
        // Values expected after the write. Entries made with at() are neighbours that must have
        // kept their old byte.
        std::vector<std::pair<int, int>> after;  // address, value
    };
    std::vector<std::uint8_t> sixteen(16);
    for (std::size_t i = 0; i < sixteen.size(); ++i) sixteen[i] = static_cast<std::uint8_t>(0x40 + i);
    const Case cases[] = {
        {"", 0x31E, {0x01, 0x02, 0x03, 0x04},
         {{0x31E, 0x01}, {0x31F, 0x02}, {0x310, 0x03}, {0x311, 0x04}, {0x320, at(0x320)}}},
        {"page=16", 0x330, sixteen, {{0x330, 0x40}, {0x337, 0x47}, {0x338, 0x48}, {0x33F, 0x4F}, {0x340, at(0x340)}}},
        {"page=8", 0x330, sixteen,
         {{0x330, 0x48}, {0x337, 0x4F}, {0x338, at(0x338)}, {0x33F, at(0x33F)}, {0x32F, at(0x32F)}}},
        {"page=8", 0x33E, {0x01, 0x02, 0x03}, {{0x33E, 0x01}, {0x33F, 0x02}, {0x338, 0x03}, {0x340, at(0x340)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.options) + " at " + std::to_string(c.address));
        ASSERT_TRUE(plug(c.options));
        ASSERT_TRUE(bus_.write_at(c.address, c.bytes));
        // Without this wait the device would still be in its write cycle and refuse the reads
        // below.
        finish_write_cycle();
        const std::string file = read_file(path());
        for (const auto& [address, value] : c.after) {
            SCOPED_TRACE(address);
            EXPECT_EQ(bus_.read_at(address), value);
            EXPECT_EQ(static_cast<std::uint8_t>(file.at(static_cast<std::size_t>(address))), value);
        }
    }
}

// A byte counts only when all its bits have arrived. Here the address 0x340 is complete but only
// three data bits follow, so the stop has nothing to store.
TEST_F(SimRadio, StopInTheMiddleOfAByteAbortsTheWriteAndEndsARead) {
    ASSERT_TRUE(plug());
    bus_.start();
    ASSERT_TRUE(bus_.send(0xA6));
    ASSERT_TRUE(bus_.send(0x40));
    for (const bool one : {true, false, true}) bus_.send_bit(one);
    bus_.stop();
    // No write cycle started: the device answers at once, and the byte is unchanged.
    EXPECT_TRUE(bus_.selects(0xA6));
    EXPECT_EQ(bus_.read_at(0x340), at(0x340));
    EXPECT_EQ(read_file(path()), image_);

    // A read cut after three bits: the device lets go of the bus and starts over.
    bus_.start();
    ASSERT_TRUE(bus_.send(0xA7));
    // Releases data so that the device can drive it; the three pulses then take three bits of the
    // byte, with no acknowledge.
    bus_.set(data_low, false);
    for (int i = 0; i < 3; ++i) bus_.pulse();
    bus_.stop();
    EXPECT_EQ(bus_.read_at(0x123), at(0x123));
}

TEST_F(SimRadio, OnlyItsOwnDeviceCodeAndPresentBlocksAnswer) {
    // 1024 bytes are four blocks of 256, so blocks 0 to 3 answer and 4 to 7 do not.
    image_.resize(1024);
    ASSERT_TRUE(plug());
    for (int block = 0; block < 8; ++block) {
        SCOPED_TRACE(block);
        // The shift binds tighter than the or: block 3 gives 0xA1 | 6 = 0xA7.
        EXPECT_EQ(bus_.selects(static_cast<std::uint8_t>(0xA1 | block << 1)), block < 4);
    }
    // Neither byte begins with the device code 0xA in its upper four bits, so no block may answer.
    EXPECT_FALSE(bus_.selects(0x51));
    EXPECT_FALSE(bus_.selects(0xB0));
}

// Each digit after blocks= names one block that answers, so 35 means blocks 3 and 5 and not a
// number. Options are joined with commas, and unplugged silences every block.
TEST_F(SimRadio, OptionsChangeWhatAnswers) {
    struct option_case {
        const char* options;
        std::vector<bool> probes;  // blocks 0..7 acknowledging their read form
    };
    const std::vector<option_case> cases = {
        {"unplugged", {false, false, false, false, false, false, false, false}},
        {"blocks=35", {false, false, false, true, false, true, false, false}},
        {"blocks=01235", {true, true, true, true, false, true, false, false}},
        {"readonly,blocks=7", {false, false, false, false, false, false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_TRUE(plug(c.options));
        for (int block = 0; block < 8; ++block)
            EXPECT_EQ(bus_.selects(static_cast<std::uint8_t>(0xA1 | block << 1)),
                      c.probes[static_cast<std::size_t>(block)]) << "block " << block;
    }
}

// The master cannot tell from the acknowledges that nothing was stored; only reading back shows
// it.
TEST_F(SimRadio, ReadonlyAcknowledgesWritesButKeepsTheImage) {
    ASSERT_TRUE(plug("readonly"));
    ASSERT_TRUE(bus_.write_at(0x330, {0x77}));
    finish_write_cycle();
    EXPECT_EQ(bus_.read_at(0x330), at(0x330));
    EXPECT_EQ(read_file(path()), image_);
}

// Each probe is one transaction. The ignored ones count as well, so with 3 it is the third and the
// sixth that go unanswered.
TEST_F(SimRadio, FlakyIgnoresEveryNthTransaction) {
    ASSERT_TRUE(plug("flaky=3"));
    std::vector<bool> answered;
    for (int i = 0; i < 7; ++i) answered.push_back(bus_.selects(0xA7));
    EXPECT_EQ(answered, (std::vector<bool>{true, true, false, true, true, false, true}));
}

// The first four transactions are answered and all later ones are not, unlike flaky, which
// recovers.
TEST_F(SimRadio, UnplugAfterStopsAnsweringForGood) {
    ASSERT_TRUE(plug("unplug_after=4"));
    std::vector<bool> answered;
    for (int i = 0; i < 7; ++i) answered.push_back(bus_.selects(0xA7));
    EXPECT_EQ(answered, (std::vector<bool>{true, true, true, true, false, false, false}));
}

TEST_F(SimRadio, MissingImageIsCreatedAsAFactoryFreshRadio) {
    // No image is written beforehand, so opening the port has to create the file.
    ASSERT_TRUE(plug("", false));
    const std::string file = read_file(path());
    ASSERT_EQ(file.size(), 2048u);
    EXPECT_EQ(file, fresh_radio_image(2048));
    EXPECT_EQ(bus_.read_at(0x300), 0xA5);
    EXPECT_EQ(bus_.read_at(0x7C8), 0x00);
}

// Being a multiple of 256 is not enough for a size: 768 and 2304 are refused too. The option cases
// use 1024 bytes, a size that is accepted, so the refusal must come from the option. Block 8 does
// not exist, which makes blocks=38 wrong.
TEST_F(SimRadio, BadImagesAndOptionsLeaveThePortMissingWithAReason) {
    struct refusal {
        std::size_t size;
        const char* options;
        std::string reason;  // the refusal must hold it
    };
    const std::vector<refusal> cases = {
        {1000, "", "has 1000 bytes"}, {768, "", "has 768 bytes"},
        {2304, "", "has 2304 bytes"}, {0, "", "has 0 bytes"},
        {1024, "sticky", "unknown simulated radio option \"sticky\""},
        {1024, "flaky=0", "flaky=0"}, {1024, "flaky=x", "flaky=x"},
        {1024, "unplug_after=0", "unplug_after=0"},
        {1024, "blocks=38", "blocks=38"}, {1024, "blocks=", "blocks="},
        {1024, "page=4", "page=4"}, {1024, "page=32", "page=32"}, {1024, "page=", "page="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        image_.assign(c.size, '\xFF');
        EXPECT_FALSE(plug(c.options));
        EXPECT_NE(error_.find(c.reason), std::string::npos) << error_;
        if (c.size != 1024) {
            EXPECT_NE(error_.find(path()), std::string::npos);
        }
        // Compares with the bytes written by plug, so a refused image is neither resized nor
        // filled.
        EXPECT_EQ(read_file(path()), image_);  // a refused file is never touched
    }
}

TEST_F(SimRadio, MissingPortIsNeverTouched) {
    // With the trace on, any register access while binding would leave an event, and the trace
    // must be empty after the loop.
    link_trace_enable(true);
    link_trace().clear();
    struct missing {
        const char* spec;
        std::string reason;
    };
    const std::string nowhere = dir_ + "/no-such-parport";
    const std::string plain = dir_ + "/plain-file";
    write_file(plain, "x");
    // Kept in a variable, like the two paths above, because the cases hold only pointers to the
    // text.
    const std::string trailing_comma = "sim:" + dir_ + "/r.bin,";
    for (const auto& c : std::vector<missing>{{"none", "AXT_LPT2 is none"},
                                              {"sim:", "no image file named"},
                                              {trailing_comma.c_str(), "unknown simulated radio option \"\""},
                                              {nowhere.c_str(), "cannot open " + nowhere},
                                              {plain.c_str(), "cannot claim " + plain}}) {
        SCOPED_TRACE(c.spec);
        bind_printer_port(2, "AXT_LPT2", c.spec);
        EXPECT_EQ(bios_lpt_base(2), 0);
        EXPECT_EQ(bios_lpt_link(0x278), nullptr);
        EXPECT_NE(lpt_missing_reason(2).find(c.reason), std::string::npos) << lpt_missing_reason(2);
    }
    EXPECT_TRUE(link_trace().empty());
    bind_printer_port(2, "AXT_LPT2", "/dev/parport1");
    // Numbers outside the table give 0, the same answer as a missing port.
    EXPECT_EQ(bios_lpt_base(0), 0);
    EXPECT_EQ(bios_lpt_base(4), 0);
}

TEST_F(SimRadio, TraceHoldsEveryRegisterAccessInOrder) {
    ASSERT_TRUE(plug());
    // Puts the register into a known state before tracing starts, so this write is not among the
    // events.
    link_->write_data(0x00);
    link_trace_enable(true);
    link_trace().clear();
    link_->write_data(0x02);
    (void)link_->read_status();
    (void)link_->read_data();
    link_->write_data(0x00);
    (void)link_->read_status();
    using k = link_trace_event;
    // Writing 0x02 pulls data low, so the status reads 0x00; after 0x00 has released it, the
    // status reads 0x80. Reads are recorded with the value they returned.
    const std::pair<k::kind_t, std::uint8_t> expected[] = {
        {k::write_data, 0x02}, {k::read_status, 0x00}, {k::read_data, 0x02},
        {k::write_data, 0x00}, {k::read_status, 0x80}};
    const auto& t = link_trace();
    // Stops the test on a wrong count, as the loop below indexes both lists by the trace's length.
    ASSERT_EQ(t.size(), std::size(expected));
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].kind, expected[i].first) << i;
        EXPECT_EQ(t[i].value, expected[i].second) << i;
    }
}

// Both ports are open at once on different files. Address 0x123 holds 0x5C in the second image and
// 0xCC in the first, so a shared image or counter would show.
TEST_F(SimRadio, SecondPortIsIndependentOfTheFirst) {
    ASSERT_TRUE(plug());
    const std::string other = dir_ + "/other.bin";
    std::string small(1024, '\x5C');
    write_file(other, small);
    std::string error;
    const std::unique_ptr<link_port> second = link_open("sim:" + other, "AXT_LPT3", error);
    ASSERT_NE(second, nullptr) << error;
    // A master of its own, since each one drives a single port.
    line_master third{second.get()};
    EXPECT_EQ(third.read_at(0x123), 0x5C);
    EXPECT_EQ(bus_.read_at(0x123), at(0x123));
}

}  // namespace
