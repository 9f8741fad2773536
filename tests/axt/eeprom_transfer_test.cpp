// Block transfers, the capacity probe, the memory map and the information block, on the
// simulated radio.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <set>

#include "axt/axt.h"
#include "axt/eeprom.h"
#include "platform/link/link.h"
#include "platform/link/link_test_hooks.h"
#include "platform/os/monotonic.h"
#include "platform/os/monotonic_test_hooks.h"
#include "platform/pc/pc.h"
#include "tests/support/eeprom_radio.h"
#include "tests/support/eeprom_screen.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

// Each test shapes image_ first and then calls connect(), which writes it to the radio's file,
// opens the port and starts an empty bus trace. The test then runs transfers and judges them by
// return value, by the stored file and by the decoded trace. A test that loops over cases calls
// TearDown() itself after each one, so TearDown() must bear being run again by the framework after
// the last case.
class Transfer : public ::testing::Test {
protected:
    // The virtual clock and the in-process screen are set up once and shared by the whole suite,
    // so anything one test leaves on the screen is still there when the next begins.
    static void SetUpTestSuite() {
        monotonic_use_virtual(true);
        start_inprocess_screen();
    }
    void SetUp() override {
        dir_ = make_temp_dir();
        image_ = fresh_radio_image(2048);
        // Seven is odd, so the pattern i * 7 + 3 takes 256 different values within a block, and a
        // byte from a wrong word address shows. It repeats every 256 bytes, as 7 * 256 is 0 modulo
        // 256, so a wrong block shows in the device address on the trace and not in the data.
        // 0x300 to 0x302 keep the fresh image's values, among them the check byte A5 that
        // parse_info_block() needs.
        for (int i = 0; i < 2048; ++i)
            if (i < 0x300 || i > 0x302) image_[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + 3);
        // Drops screens left by an earlier test, so that the counts of dumps below start from
        // nothing.
        take_new_dumps();
    }
    // Tracing ends before the port is released, so the release adds nothing to the trace.
    void TearDown() override {
        link_trace_enable(false);
        axt::release_port();
    }
    // The image must be in the file before the radio on it is opened, and tracing starts after
    // set_port(), so the trace holds the test's own transfers. A change made to image_ after this
    // call does not reach the radio.
    void connect(const std::string& options = "") {
        write_file(path(), image_);
        use_simulated_radio(path(), options);
        axt::printer_port = 1;
        monotonic_virtual_spins(true);  // many transfers: the bus waits pass at once
        axt::set_port();
        ASSERT_NE(axt::port, 0);
        link_trace_enable(true);
        // In a test with several cases the trace may still hold the previous case's transfers.
        link_trace().clear();
    }
    std::string path() const { return dir_ + "/radio.bin"; }
    // The expected byte comes from image_, not from the file, so it stays the original value even
    // after a write. The cast makes it unsigned for comparison with bus bytes.
    std::uint8_t at(int address) const {
        return static_cast<std::uint8_t>(image_.at(static_cast<std::size_t>(address)));
    }

    std::string dir_;
    std::string image_;
};

// Every byte read: a write-form transaction with the word address cut by a repeated start,
// then the read form; the read byte is not acknowledged but stopped.
void expect_random_reads(const std::vector<bus_transaction>& t, std::size_t first,
                         std::uint8_t slave, std::uint8_t word, int count) {
    // Two transactions stand for each byte: 16 bytes from index 1 need at least 33. The assertion
    // returns from this helper before the indexing below could run past the end.
    ASSERT_GE(t.size(), first + 2 * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const auto& w = t[first + 2 * static_cast<std::size_t>(i)];
        const auto& r = t[first + 2 * static_cast<std::size_t>(i) + 1];
        // The word address is the low 8 bits, cast back after the addition because word + i is an
        // int.
        EXPECT_EQ(w.bytes, (std::vector<std::uint8_t>{slave, static_cast<std::uint8_t>(word + i)}));
        EXPECT_FALSE(w.stopped);
        ASSERT_GE(r.bytes.size(), 1u);
        // Bit 0 of the device address selects reading, so A6 is answered by a read with A7. The
        // data byte is left to the caller, which compares its buffer.
        EXPECT_EQ(r.bytes[0], slave | 1);
        EXPECT_TRUE(r.stopped);
    }
}

TEST_F(Transfer, BlockReadAddressesEveryByteOnItsOwn) {
    struct Case {
        std::uint16_t addr;
        int len;
        std::uint8_t slave;
    };
    // The device address carries the block number in bits 1 to 3, so it is 0xA0 + 2 * (address >>
    // 8): 0x300 gives A6, 0x7C8 gives AE and 0x0F0 gives A0. The remaining 8 bits go as the word
    // address.
    for (const Case c : {Case{0x300, 16, 0xA6}, Case{0x7C8, 8, 0xAE}, Case{0x0F0, 4, 0xA0}}) {
        SCOPED_TRACE(c.addr);
        connect();
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(c.len), 0);
        ASSERT_EQ(axt::block_read(buf.data(), c.addr, c.len), 1);
        for (int i = 0; i < c.len; ++i) {
            EXPECT_EQ(buf[static_cast<std::size_t>(i)], at(c.addr + i));
        }
        const auto t = decode_bus(link_trace());
        // One wake-up and two transactions a byte: 33 for 16 bytes, 17 for 8 and 9 for 4.
        ASSERT_EQ(t.size(), 1 + 2u * static_cast<std::size_t>(c.len));
        EXPECT_EQ(t[0].bytes, std::vector<std::uint8_t>{c.slave});  // the wake-up
        EXPECT_TRUE(t[0].stopped);
        expect_random_reads(t, 1, c.slave, static_cast<std::uint8_t>(c.addr & 0xFF), c.len);
        // Releases the port before the next pass rewrites the file and opens it again. If an
        // assertion returns early, the framework's own call does the release.
        TearDown();
    }
}

// With length zero a read still wakes the device, while a write leaves the bus alone; both report
// success. The null buffers mean that neither may touch its data.
TEST_F(Transfer, ZeroLengthTransfers) {
    connect();
    EXPECT_EQ(axt::block_read(nullptr, 0x330, 0), 1);
    EXPECT_EQ(decode_bus(link_trace()).size(), 1u);  // the wake-up alone
    link_trace().clear();
    EXPECT_EQ(axt::block_write(nullptr, 0x330, 0), 1);
    EXPECT_TRUE(link_trace().empty());
}

TEST_F(Transfer, AReadStopsAtTheFirstByteNotAcknowledged) {
    // only block 3 answers: bytes 0..4 lie at 0x3FB..0x3FF, byte 5 is the first of block 4
    connect("blocks=3");
    std::array<std::uint8_t, 8> buf;
    // The fill marks bytes that were never written. The image holds 03, 0A and 11 at 0x400 to
    // 0x402, so a read that carried on past the failure would replace EE with something else.
    buf.fill(0xEE);
    EXPECT_EQ(axt::block_read(buf.data(), 0x3FB, 8), 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(buf[static_cast<std::size_t>(i)], at(0x3FB + i)) << i;
    }
    for (int i = 5; i < 8; ++i) {
        EXPECT_EQ(buf[static_cast<std::size_t>(i)], 0xEE) << i;
    }
    const auto t = decode_bus(link_trace());
    // The wake-up, two transactions for each of the five good bytes and the one that was refused
    // make 12.
    ASSERT_EQ(t.size(), 1 + 2 * 5 + 1u);
    // A8 is block 4's device address. It was not acknowledged, so no word address follows it.
    EXPECT_EQ(t.back().bytes, std::vector<std::uint8_t>{0xA8});
    EXPECT_FALSE(t.back().stopped) << "a failure ends without a stop condition";
}

TEST_F(Transfer, BlockWriteStoresEachByteWaitsAndReadsItBack) {
    connect();
    const std::uint8_t data[3] = {0x81, 0x46, 0x52};
    // Times are taken from the virtual clock, so the waits are measured without the test really
    // taking that long.
    const std::uint64_t before = monotonic_now_us();
    ASSERT_EQ(axt::block_write(data, 0x338, 3), 1);
    EXPECT_GE(monotonic_now_us() - before, 30000u) << "10 ms for every byte";
    // The file is read while the port is still open, so each stored byte must already have reached
    // it.
    const std::string stored = read_file(path());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<std::uint8_t>(stored[0x338u + i]), data[i]);
    }
    const auto t = decode_bus(link_trace());
    // A byte costs its write and the two halves of a random read, so three bytes make 9
    // transactions. Unlike block_read(), block_write() sends no wake-up, either for the write or
    // for the read-back.
    ASSERT_EQ(t.size(), 9u);  // per byte: the write, then a read like block_read's
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& w = t[3 * static_cast<std::size_t>(i)];
        const std::uint8_t word = static_cast<std::uint8_t>(0x38 + i);
        EXPECT_EQ(w.bytes, (std::vector<std::uint8_t>{0xA6, word, data[i]}));
        EXPECT_TRUE(w.stopped);
        expect_random_reads(t, 3 * static_cast<std::size_t>(i) + 1, 0xA6, word, 1);
    }
}

TEST_F(Transfer, AByteReadingBackDifferentEndsTheWrite) {
    connect("readonly");
    // The complement of the stored byte is sure to differ from it: 0x338 holds 8B, so 74 is sent.
    // The read-only radio keeps 8B and the very first comparison fails.
    const std::uint8_t data[3] = {static_cast<std::uint8_t>(~at(0x338)), 0x11, 0x22};
    EXPECT_EQ(axt::block_write(data, 0x338, 3), 0);
    const auto t = decode_bus(link_trace());
    ASSERT_EQ(t.size(), 3u) << "the first byte's write and read-back, nothing after";
    EXPECT_EQ(read_file(path()), image_);
}

// The fast pieces: one sequential read; one page write, then the device address repeated
// until the device answers again (its 5 ms write cycle, not the fixed 10 ms), then one
// sequential read of the piece compared byte for byte.
TEST_F(Transfer, PiecesTravelInOneTransactionWithAckPolling) {
    connect();
    std::array<std::uint8_t, 8> back{};
    ASSERT_EQ(axt::piece_read(back.data(), 0x7C8, 8), 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(back[static_cast<std::size_t>(i)], at(0x7C8 + i)) << i;
    auto t = decode_bus(link_trace());
    // The word address cut by a repeated start and then the read make two transactions; a piece
    // read has no wake-up before it.
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].bytes, (std::vector<std::uint8_t>{0xAE, 0xC8}));
    EXPECT_FALSE(t[0].stopped);
    EXPECT_EQ(t[1].bytes.size(), 9u) << "the read form, then eight bytes one after another";
    EXPECT_TRUE(t[1].stopped);

    link_trace().clear();
    const std::array<std::uint8_t, 8> data = {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C};
    const std::uint64_t before = monotonic_now_us();
    ASSERT_EQ(axt::piece_write(data.data(), 0x338, 8), 1);
    const std::uint64_t took = monotonic_now_us() - before;
    // The lower bound is the device's write cycle, so the read-back did not start before the data
    // was stored.
    EXPECT_GE(took, 5000u);
    EXPECT_LT(took, 10000u) << "polling ends the wait when the device answers";
    EXPECT_EQ(read_file(path()).substr(0x338, 8), std::string(data.begin(), data.end()));
    t = decode_bus(link_trace());
    // The least possible is the page write, one poll and the two halves of the read-back.
    ASSERT_GE(t.size(), 4u);
    std::vector<std::uint8_t> page = {0xA6, 0x38};
    page.insert(page.end(), data.begin(), data.end());
    EXPECT_EQ(t.front().bytes, page);
    EXPECT_TRUE(t.front().stopped);
    // The polls lie between the page write at index 0 and the read-back in the last two places, so
    // i + 2 < size stops before those two. With 4 transactions just index 1 is checked.
    for (std::size_t i = 1; i + 2 < t.size(); ++i) {
        EXPECT_EQ(t[i].bytes, std::vector<std::uint8_t>{0xA6}) << "poll " << i;
        EXPECT_TRUE(t[i].stopped);
    }
    EXPECT_EQ(t[t.size() - 2].bytes, (std::vector<std::uint8_t>{0xA6, 0x38}));
    EXPECT_EQ(t.back().bytes.size(), 9u);
}

// A piece that does not read back equal is written again byte by byte, as a normal Write
// writes, so that a device without page writes is still written.
TEST_F(Transfer, AFastRecordThatDiffersIsWrittenAgainByteByByte) {
    connect("readonly");
    axt::channel_block record = {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C};
    // Channel 1's record lies at 0x338, one 8-byte record after channel 0's at 0x330. Its first
    // byte is made to differ from the image, so the read-back of a radio that stores nothing
    // cannot match.
    record[0] = static_cast<std::uint8_t>(~at(0x338));
    // The flag is shared by the whole program and has to be put back. The check between is an
    // EXPECT, which does not return on failure, so the reset below is reached.
    axt::fast_transfers = true;
    EXPECT_EQ(axt::store_channel_block(1, record), 0);
    axt::fast_transfers = false;
    const auto t = decode_bus(link_trace());
    // The page write begins with the same three bytes but is 10 long; comparing the whole vector
    // finds the single-byte write and not the page.
    const auto byte_write = std::find_if(t.begin(), t.end(), [&](const bus_transaction& x) {
        return x.bytes == std::vector<std::uint8_t>{0xA6, 0x38, record[0]};
    });
    EXPECT_NE(byte_write, t.end()) << "the first byte on its own after the page write";
    EXPECT_EQ(t.front().bytes.size(), 10u) << "the page write came first";
    EXPECT_EQ(read_file(path()), image_);
    // Takes away any message the failed write showed, which this test does not judge.
    take_new_dumps();
}

// ---- whole pages ---------------------------------------------------------------------------

// What a trace shows of page transfers: the data-carrying writes (device, word address, data),
// and each sequential read as its word address and length; polls and wake-ups left out.
struct page_traffic {
    // Device and word address are included, so the data length is the size less 2: a 16-byte page
    // has 18 bytes here.
    std::vector<std::vector<std::uint8_t>> writes;
    // The device address is not kept, so reads at 0x330 and 0x430 both appear with word address
    // 0x30.
    std::vector<std::pair<std::uint8_t, std::size_t>> reads;
};

page_traffic traffic_of(const std::vector<bus_transaction>& t) {
    page_traffic out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const auto& x = t[i].bytes;
        // A poll or wake-up is a lone address and fails the size test; an odd first byte is a read
        // and carries no written data.
        if (t[i].stopped && x.size() >= 3 && (x[0] & 1) == 0) out.writes.push_back(x);
        // A read is recognised by its two halves: an address and word with no stop, then a
        // transaction with bit 0 of its address set. A6 30 followed by A7 and 16 data bytes gives
        // {0x30, 16}, the 1 taken off being the address. The size check's bare read has no first
        // half and is not counted.
        if (!t[i].stopped && x.size() == 2 && i + 1 < t.size() && !t[i + 1].bytes.empty() &&
            (t[i + 1].bytes[0] & 1) != 0)
            out.reads.emplace_back(x[1], t[i + 1].bytes.size() - 1);
    }
    return out;
}

// A run's bytes, unlike what the fixture's image holds there and with halves that differ.
std::vector<std::uint8_t> run_bytes(int len) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(len));
    // Bytes 8 apart differ by 40, so the two halves of a page never match at any position. Against
    // the image at word address 0x30, which holds 0x53 + 7i, the difference is 0x3D - 2i: odd,
    // hence never zero, so an unwritten byte would show.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(0x90 + i * 5);
    return bytes;
}

// The first page a port's part is given is read before and after alone and tells its page;
// after it, every page of a run is one page write, and the run one sequential read.
TEST_F(Transfer, PagesGoWholeAndARunIsReadBackInOneRead) {
    connect();
    const auto bytes = run_bytes(160);
    int failed_at = 0;
    // A run of 160 bytes is ten 16-byte pages, which is also the twenty channel records of one
    // block. The first run finds the page size and the second, in the next block, relies on it.
    ASSERT_EQ(axt::page_run_write(bytes.data(), 0x330, 160, failed_at), 1);
    ASSERT_EQ(axt::page_run_write(bytes.data(), 0x430, 160, failed_at), 1);
    EXPECT_FALSE(axt::eight_byte_pages());
    const std::string stored = read_file(path());
    EXPECT_EQ(stored.substr(0x330, 160), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(stored.substr(0x430, 160), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(stored.substr(0x3D0, 0x60), image_.substr(0x3D0, 0x60)) << "nothing past the run";

    const page_traffic p = traffic_of(decode_bus(link_trace()));
    ASSERT_EQ(p.writes.size(), 20u);
    for (std::size_t i = 0; i < p.writes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.writes[i][0], i < 10 ? 0xA6 : 0xA8);
        EXPECT_EQ(p.writes[i][1], 0x30 + 16 * (i % 10));
        EXPECT_EQ(p.writes[i].size(), 2u + 16u);
    }
    using read = std::pair<std::uint8_t, std::size_t>;
    // The first run reads page 0x30 before and after writing it, then its other nine pages, 144
    // bytes, in one go. The second run has nothing to find out and is read back as 160 bytes at
    // once.
    EXPECT_EQ(p.reads, (std::vector<read>{{0x30, 16}, {0x30, 16}, {0x40, 144}, {0x30, 160}}));
}

// A part with 8-byte pages puts the first page's last 8 bytes over its first: that page is
// written again, and the rest goes in 8-byte page writes, still read back in one read.
TEST_F(Transfer, EightBytePagesAreFoundAndWrittenInHalves) {
    connect("page=8");
    const auto bytes = run_bytes(160);
    int failed_at = 0;
    ASSERT_EQ(axt::page_run_write(bytes.data(), 0x330, 160, failed_at), 1);
    EXPECT_TRUE(axt::eight_byte_pages());
    const std::string stored = read_file(path());
    EXPECT_EQ(stored.substr(0x330, 160), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(stored.substr(0x300, 0x30), image_.substr(0x300, 0x30));

    const page_traffic p = traffic_of(decode_bus(link_trace()));
    // One 16-byte page write reveals the small pages; then all 160 bytes go in twenty 8-byte
    // writes, the first page included.
    ASSERT_EQ(p.writes.size(), 1u + 20u);
    EXPECT_EQ(p.writes[0].size(), 2u + 16u);
    for (std::size_t i = 1; i < p.writes.size(); ++i) {
        SCOPED_TRACE(i);
        // The halves start over at the beginning of the run: write 1 is at 0x30 and write 20 at
        // 0x30 + 152 = 0xC8.
        EXPECT_EQ(p.writes[i][1], 0x30 + 8 * (i - 1));
        EXPECT_EQ(p.writes[i].size(), 2u + 8u);
    }
    using read = std::pair<std::uint8_t, std::size_t>;
    // The third read covers the run from its start, since the first page was written again after
    // its own read-back.
    EXPECT_EQ(p.reads, (std::vector<read>{{0x30, 16}, {0x30, 16}, {0x30, 160}}));
}

// A first page that fails, not acknowledged or read back wrong, is no sign of 8-byte pages:
// the bytes that differ are written again on their own and the next page is read back alone.
TEST_F(Transfer, AFailedFirstPageIsNoSignOfEightBytePages) {
    const auto bytes = run_bytes(32);
    // Three start conditions before the run, whose first page is read in two: its page write
    // is the sixth, which flaky=6 ignores (and every sixth after it, which the byte writes'
    // one retry outlasts).
    const auto three_starts = [] {
        // A piece read takes two start conditions and a size check that is answered takes one. The
        // read of the first page before writing adds two more, which makes the page write the
        // sixth.
        std::array<std::uint8_t, 1> b{};
        axt::piece_read(b.data(), 0x300, 1);
        axt::eeprom_size_check(0xA7);
    };
    // The start condition of the first read-back, found in a run on a healthy radio.
    connect();
    three_starts();
    int failed_at = 0;
    ASSERT_EQ(axt::page_run_write(bytes.data(), 0x330, 32, failed_at), 1);
    const auto healthy = decode_bus(link_trace());
    ASSERT_GE(healthy.size(), 6u);
    EXPECT_EQ(healthy[5].bytes.size(), 2u + 16u) << "the page write";
    // The search begins after the page write at index 5 and passes over the polls, which are
    // stopped. The first transaction without a stop is the addressing half of the read-back.
    const auto read_back = std::find_if(healthy.begin() + 6, healthy.end(), [](const bus_transaction& x) {
        return !x.stopped && x.bytes.size() == 2;
    });
    ASSERT_NE(read_back, healthy.end());
    // Start conditions are counted from 1 and trace indexes from 0. The count runs from the
    // connection, so it includes the three starts made before the run.
    const auto read_back_start = static_cast<unsigned>(read_back - healthy.begin()) + 1;
    TearDown();

    struct Case {
        const char* name;
        const char* options;
        bool changed_under_read;
        std::size_t rewritten;  // bytes of the first page written again on their own
    };
    for (const Case c : {Case{"read back wrong", "", true, 1}, Case{"not acknowledged", "flaky=6", false, 16}}) {
        SCOPED_TRACE(c.name);
        connect(c.options);
        three_starts();
        if (c.changed_under_read) {
            // Changes the run's fourth byte after it was stored and just before it is read back,
            // so the page compares wrong in one place. Neither half looks like the other, so this
            // must not pass for 8-byte pages.
            ASSERT_TRUE(link_sim_change_at_start(*chosen_link(), read_back_start, 0x333,
                                                 static_cast<std::uint8_t>(~bytes[3])));
        }
        ASSERT_EQ(axt::page_run_write(bytes.data(), 0x330, 32, failed_at), 1);
        EXPECT_FALSE(axt::eight_byte_pages());
        EXPECT_EQ(read_file(path()).substr(0x330, 32), std::string(bytes.begin(), bytes.end()));
        const page_traffic p = traffic_of(decode_bus(link_trace()));
        // A set, because a byte write that was ignored and tried again would otherwise count
        // twice.
        std::set<std::uint8_t> rewritten;  // the word addresses of byte writes in the first page
        for (const auto& w : p.writes)
            if (w.size() == 3 && w[1] < 0x40) rewritten.insert(w[1]);
        EXPECT_EQ(rewritten.size(), c.rewritten);
        if (c.changed_under_read) {
            // The repair follows the page write directly and touches the one byte that differed,
            // at word address 0x33.
            EXPECT_EQ(p.writes.at(1), (std::vector<std::uint8_t>{0xA6, 0x33, bytes[3]}));
        }
        // Both 16-byte pages of the run are read before and after, which gives 4. The read-backs
        // of single bytes and the read in three_starts have length 1 and are not counted.
        const auto page_reads = std::count_if(p.reads.begin(), p.reads.end(), [](const auto& r) {
            return r.second == 16;
        });
        EXPECT_EQ(page_reads, 4) << "each page read before and after alone";
        TearDown();
    }
}

TEST_F(Transfer, SizeCheckTriesTwiceInFullWithNothingConnected) {
    struct Case {
        const char* options;
        int result;
        std::size_t attempts;
    };
    // A9 is the read form of block 4's address, so with blocks=3 the probe goes unanswered just as
    // it does on an unplugged radio. An answer at the first attempt makes the second unnecessary.
    for (const Case c : {Case{"unplugged", 0, 2}, Case{"", 1, 1}, Case{"blocks=3", 0, 2}}) {
        SCOPED_TRACE(c.options);
        connect(c.options);
        const std::uint64_t before = monotonic_now_us();
        EXPECT_EQ(axt::eeprom_size_check(0xA9), c.result);
        EXPECT_GE(monotonic_now_us() - before, 1000u * c.attempts);
        const auto t = decode_bus(link_trace());
        ASSERT_EQ(t.size(), c.attempts);
        for (const auto& a : t) {
            // The bus carries the same two bytes with or without an acknowledgement: an attempt is
            // carried through to its stop, where a failing block_read() breaks off.
            EXPECT_EQ(a.bytes, (std::vector<std::uint8_t>{0xA9, 0xFF}));  // address, byte read
            EXPECT_TRUE(a.stopped);
        }
        TearDown();
    }
}

// Wake-up transactions on a trace: one for every block_read.
std::size_t block_reads(const std::vector<bus_transaction>& t, std::uint8_t slave) {
    // An acknowledge poll looks the same as a wake-up, so this count holds for traces without page
    // writes.
    std::size_t n = 0;
    for (const auto& x : t)
        if (x.stopped && x.bytes == std::vector<std::uint8_t>{slave}) ++n;
    return n;
}

TEST_F(Transfer, ACheckByteThatSettlesIsFoundByTheReRead) {
    struct Case {
        const char* name;
        unsigned settles_at;  // the start condition at which byte 0x300 becomes A5
        std::size_t reads;
    };
    // the first read of the block takes 33 start conditions: a wake-up and 16 reads of two
    const Case cases[] = {{"before its first read", 2, 1}, {"before the re-read", 34, 2}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.name);
        image_[0x300] = '\x00';
        connect();
        // Needs the open link, so it comes after connect(), and it has to be armed before the
        // transfer whose start conditions it counts.
        ASSERT_TRUE(link_sim_change_at_start(*chosen_link(), c.settles_at, 0x300, 0xA5));
        // Cleared so that the 100 expected below must come from this call and not from an earlier
        // test.
        axt::max_channel = 0;
        EXPECT_EQ(axt::parse_info_block(), 1);
        EXPECT_EQ(axt::info_block[0], 0xA5);
        EXPECT_EQ(axt::max_channel, 100);
        EXPECT_EQ(block_reads(decode_bus(link_trace()), 0xA6), c.reads);
        EXPECT_EQ(new_screens_text().find("Not Responding"), std::string::npos);
        TearDown();
    }
}

TEST_F(Transfer, ReadChannelRetriesOnceAndReportsByChannelNumber) {
    const std::string kept = channel_row_text(7, "433.5000", "-07.6000", "T/TSQ", "254.1");
    struct Case {
        const char* name;
        const char* options;
        record_bytes record;
        int result;
        std::size_t reads;
        const char* message;  // "" for none
        std::string row;      // row 7 afterwards
    };
    // An empty record counts as success and leaves the row as it was. An invalid one is reported
    // after a single read, since the retry is for a transfer that fails and not for data that
    // arrived but makes no sense.
    const Case cases[] = {
        {"empty record", "", {0x00, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C}, 1, 1, "", kept},
        {"invalid record", "", {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x32}, 0, 1,
         "Invalid Data; Channel 7", kept},
        {"no answer", "unplugged", {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C}, 0, 2,
         "Read Operation Failed; Channel 7", kept},
        {"programmed", "", {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C}, 1, 1, "",
         channel_row_text(7, "146.5200", "+00.6000", "Tone", "100.0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_record(image_, 7, c.record);
        connect(c.options);
        // The extra byte copies the terminating zero, as the row is read back as a C string.
        std::memcpy(axt::channel_list[7].data(), kept.c_str(), kept.size() + 1);
        EXPECT_EQ(axt::read_channel(7), c.result);
        EXPECT_EQ(std::string(axt::channel_list[7].data()), c.row);
        EXPECT_EQ(block_reads(decode_bus(link_trace()), 0xA6), c.reads);
        const auto dumps = take_new_dumps();
        if (*c.message == '\0') {
            EXPECT_TRUE(dumps.empty());
        } else {
            // Two failed attempts still give a single message.
            ASSERT_EQ(dumps.size(), 1u);
            EXPECT_TRUE(dumps[0].contains(c.message)) << dumps[0].all();
        }
        EXPECT_EQ(read_file(path()), image_);
        TearDown();
    }
}

TEST_F(Transfer, WriteChannelRetriesTheWholeRecordOnce) {
    const std::string filled = channel_row_text(7, "146.5200", "+00.6000", "Tone", "100.0");
    const std::string blank = channel_row_text(7, "", "", "", "");
    // Its first byte, D1, differs from the 81 of the filled row and the 00 of the blank one, so
    // each outcome can be told from the record simply being left alone.
    const record_bytes old_record = {0xD1, 0x45, 0x61, 0x00, 0x60, 0x80, 0x0D, 0x08};
    struct Case {
        const char* name;
        const char* options;
        std::string row;
        int result;
        std::size_t first_byte_writes;  // write transactions at the record's first byte
        const char* message;
        record_bytes stored;
    };
    const Case cases[] = {
        {"filled row", "", filled, 1, 1, "", {0x81, 0x46, 0x52, 0x00, 0x60, 0x00, 0x06, 0x0C}},
        {"blank row, written empty", "", blank, 1, 1, "", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"stores nothing", "readonly", filled, 0, 2, "Write Operation Failed; Channel 7", old_record},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_record(image_, 7, old_record);
        connect(c.options);
        std::memcpy(axt::channel_list[7].data(), c.row.c_str(), c.row.size() + 1);
        // Checks the test's own rows: column 10 is a space in the blank row and not in the filled
        // one.
        ASSERT_EQ(axt::channel_list[7][10] == ' ', c.row == blank);
        EXPECT_EQ(axt::write_channel(7), c.result);
        EXPECT_EQ(get_record(read_file(path()), 7), c.stored);
        std::size_t first_byte_writes = 0;
        for (const auto& t : decode_bus(link_trace()))
            if (t.bytes.size() == 3 && t.bytes[0] == 0xA6 && t.bytes[1] == 0x68) ++first_byte_writes;
        EXPECT_EQ(first_byte_writes, c.first_byte_writes);
        const auto dumps = take_new_dumps();
        if (*c.message == '\0') {
            EXPECT_TRUE(dumps.empty());
        } else {
            ASSERT_EQ(dumps.size(), 1u);
            EXPECT_TRUE(dumps[0].contains(c.message)) << dumps[0].all();
        }
        EXPECT_EQ(std::string(axt::channel_list[7].data()), c.row) << "the row is not changed";
        TearDown();
    }
}

TEST(MemoryMap, ChannelRecordAddresses) {
    // Records are 8 bytes, twenty to a block from block 3 on: 0x330 + 0x100 * (n / 20) + 8 * (n %
    // 20). Channel 57 is in the third such block at place 17, so 0x530 + 0x88 = 0x5B8. The pairs
    // 19 and 20 sit on either side of a block change.
    const std::pair<int, std::uint16_t> cases[] = {{0, 0x330},  {19, 0x3C8}, {20, 0x430},
                                                   {57, 0x5B8}, {80, 0x730}, {99, 0x7C8}};
    for (auto [number, address] : cases) {
        EXPECT_EQ(axt::calc_addr(number), address) << number;
    }
    for (int n = 0; n < 100; ++n) {
        // Each record must lie whole within its block, because the word address has 8 bits and
        // cannot carry into the device address. The last place in a block ends at 0xC8 + 7 = 0xCF.
        const int a = axt::calc_addr(n);
        EXPECT_GE(a & 0xFF, 0x30) << n;
        EXPECT_LE((a & 0xFF) + 7, 0xCF) << n;
        EXPECT_EQ(a >> 8, 3 + n / 20) << n;
    }
}

TEST_F(Transfer, InformationBlockAndCapacity) {
    struct Case {
        int size;
        const char* options;
        int capacity;
    };
    // The capacity is 20 channels for every answering block from 3 up: 1536 bytes hold blocks 3, 4
    // and 5 and give 60. With blocks=35 the missing block 4 does not end the probe, and block 5
    // still counts, giving 40.
    const Case cases[] = {{1024, "", 20},         {2048, "", 100},         {2048, "blocks=35", 40},
                          {2048, "blocks=3", 20}, {2048, "blocks=34567", 100}, {1536, "", 60}};
    for (const Case c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + c.options);
        image_ = fresh_radio_image(c.size);
        // A value away from the check byte shows that the block's bytes land at their own offsets
        // in info_block.
        image_[0x305] = '\x42';
        connect(c.options);
        axt::max_channel = 0;
        ASSERT_EQ(axt::parse_info_block(), 1);
        EXPECT_EQ(axt::max_channel, c.capacity);
        EXPECT_EQ(axt::info_block[0], 0xA5);
        EXPECT_EQ(axt::info_block[5], 0x42);
        TearDown();
    }
    EXPECT_EQ(new_screens_text().find("Not Responding"), std::string::npos);
}

TEST_F(Transfer, NoValidInformationBlockIsNotResponding) {
    struct Case {
        const char* name;
        const char* options;
        char check_byte;
        std::size_t block_reads;  // wake-ups seen
    };
    // In the last case blocks 4 to 7 would answer a capacity probe, so its absence comes from the
    // failed information block and not from a silent radio.
    const Case cases[] = {{"unplugged", "unplugged", '\xA5', 2},
                          {"wrong check byte, read once more", "", '\x00', 2},
                          {"block 3 missing", "blocks=4567", '\xA5', 2}};
    for (const Case c : cases) {
        SCOPED_TRACE(c.name);
        image_[0x300] = c.check_byte;
        connect(c.options);
        // A value set beforehand, so that a failing call which cleared or recomputed the capacity
        // would be noticed.
        axt::max_channel = 60;
        EXPECT_EQ(axt::parse_info_block(), 0);
        EXPECT_EQ(axt::max_channel, 60) << "the capacity is kept";
        std::size_t wake_ups = 0;
        for (const auto& t : decode_bus(link_trace()))
            if (t.stopped && t.bytes == std::vector<std::uint8_t>{0xA6}) ++wake_ups;
        EXPECT_EQ(wake_ups, c.block_reads);
        // The probe uses read addresses from block 4 up, the lowest being A9, while reading block
        // 3 uses A6 and A7.
        for (const auto& t : decode_bus(link_trace()))
            EXPECT_TRUE(t.bytes.empty() || t.bytes[0] < 0xA9) << "no capacity probe";
        const auto dumps = take_new_dumps();
        ASSERT_EQ(dumps.size(), 1u) << "one message, acknowledged with one key";
        EXPECT_TRUE(dumps[0].contains("The Unit is Not Responding"));
        TearDown();
    }
}

}  // namespace
