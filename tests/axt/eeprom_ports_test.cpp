// The transfers on ports opened by description: the conformance table on the simulated radio,
// and two radios on two ports of one process.
#include <gtest/gtest.h>

#include <cstring>

#include "axt/axt.h"
#include "axt/channel.h"
#include "axt/eeprom.h"
#include "platform/os/monotonic_test_hooks.h"
#include "tests/support/eeprom_radio.h"
#include "tests/support/eeprom_screen.h"
#include "tests/support/link_conformance.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

class Ports : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        monotonic_use_virtual(true);
        start_inprocess_screen();
    }
    void SetUp() override {
        dir_ = make_temp_dir();
        monotonic_virtual_spins(true);  // many transfers: the bus waits pass at once
        take_new_dumps();
    }
    void TearDown() override {
        axt::release_port();
        for (int n = 1; n <= 3; ++n) use_own_port(n);
        axt::printer_port = 1;
    }
    std::string dir_;
};

// The simulated radio's rig: the image is its file, the blocks and the cable its options.
conformance_rig simulated_rig(const std::string& path) {
    const auto description = [path](const std::string& image, const std::string& options) {
        write_file(path, image);
        return "sim:" + path + (options.empty() ? "" : "," + options);
    };
    return {
        "simulated radio",
        [description](const std::string& image, unsigned missing_blocks) {
            if (missing_blocks == 0) return description(image, "");
            std::string answering;
            for (int b = 0; b < 8; ++b)
                if ((missing_blocks & (1u << b)) == 0) answering += static_cast<char>('0' + b);
            return description(image, "blocks=" + answering);
        },
        [description](const std::string& image, unsigned starts) {
            return description(image, "unplug_after=" + std::to_string(starts));
        },
        [path] { return read_file(path); },
        [path] { return path; },
    };
}

TEST_F(Ports, EveryTransferCaseHoldsOnTheSimulatedRadio) {
    const conformance_rig rig = simulated_rig(dir_ + "/radio.bin");
    for (const conformance_case& c : conformance_cases) {
        SCOPED_TRACE(c.name);
        axt::release_port();
        EXPECT_EQ(c.run(rig), "");
    }
    EXPECT_TRUE(take_new_dumps().empty()) << "a transfer showed a message";
}

// Two radios open at once, written and read in turn: each keeps its own memory, capacity,
// data register and lock, whatever the other port did between.
TEST_F(Ports, TwoRadiosOnTwoPortsKeepTheirOwnState) {
    const std::string first = dir_ + "/first.bin", second = dir_ + "/second.bin";
    write_file(first, fresh_radio_image(1024));
    write_file(second, fresh_radio_image(2048));
    use_port(1, "sim:" + first);
    use_port(2, "sim:" + second);
    const std::string rows[2] = {channel_row_text(3, "146.5200", "+00.6000", "Tone", "100.0"),
                                 channel_row_text(3, "433.5000", "-07.6000", "T/TSQ", "254.1")};
    const std::uint16_t expected_capacity[2] = {20, 100};
    const std::uint8_t other_bits[2] = {0x00, 0xF0};
    // Each port's data register holds its own six other bits, which the bus keeps.
    for (int n = 1; n <= 2; ++n) {
        axt::printer_port = n;
        axt::set_port();
        ASSERT_NE(chosen_link(), nullptr) << "LPT" << n;
        chosen_link()->write_data(other_bits[n - 1]);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE("LPT" + std::to_string(n) + (pass == 0 ? " written" : " read"));
            axt::printer_port = n;
            axt::set_port();
            ASSERT_NE(chosen_link(), nullptr);
            EXPECT_NE(chosen_link(), bios_lpt_link(axt::port == 0x378 ? 0x278 : 0x378)) << "one object per port";
            ASSERT_EQ(axt::parse_info_block(), 1);
            EXPECT_EQ(axt::max_channel, expected_capacity[n - 1]);
            const std::string& row = rows[n - 1];
            if (pass == 0) {
                std::memcpy(axt::channel_list[3].data(), row.c_str(), row.size() + 1);
                ASSERT_EQ(axt::write_channel(3), 1);
            } else {
                axt::new_channel_list();
                ASSERT_EQ(axt::read_channel(3), 1);
                EXPECT_EQ(std::string(axt::channel_list[3].data()), row);
            }
            EXPECT_EQ(chosen_link()->data() & 0xFC, other_bits[n - 1]);
        }
    }
    EXPECT_NE(get_record(read_file(first), 3), get_record(read_file(second), 3));
    EXPECT_EQ(read_file(first).size(), 1024u);
    // Both are held at once: neither image can be taken by another program meanwhile.
    std::string error;
    EXPECT_EQ(link_open("sim:" + first, "AXT_LPT3", error), nullptr);
    EXPECT_NE(error.find("in use by another program"), std::string::npos) << error;
    EXPECT_EQ(link_open("sim:" + second, "AXT_LPT3", error), nullptr);
    EXPECT_TRUE(take_new_dumps().empty()) << "a transfer showed a message";
}

}  // namespace
