// The benchmark's command line, execution area, time arithmetic and report text, through the
// program's own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "calibra/calibra.h"

namespace {

using calibra::time_record;

// The strings are whole fields with their padding, so a lost leading blank fails too.
struct tail_case {
    std::uint32_t net_ticks;
    std::string ratio;
    std::string time;
};

TEST(CalibraReport, RatioAndTimeFollowTheNetTime) {
    // The ratio is 6910 divided by the net ticks, cut to two decimals and not rounded: 6910 / 537
    // is 12.867 and shows as 12.86, and 6910 / 72000 is 0.0959 and shows as 0.09. A tick is a
    // hundredth of a second, so 6910 ticks are one minute (6000) and 9.10 seconds.
    const std::vector<tail_case> cases = {
        {6910, "  1.00", " 1 min. 09.10 sec."},
        {537, " 12.86", "05.37 sec."},
        {1, "6910.00", "00.01 sec."},
        {6150, "  1.12", " 1 min. 01.50 sec."},
        {100, " 69.10", "01.00 sec."},
        {72000, "  0.09", "12 min. 00.00 sec."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.net_ticks);
        EXPECT_EQ(calibra::report_tail(calibra::to_record(c.net_ticks)),
                  "\nRatio to the first PC9801 :" + c.ratio + "\n             Execute time : " +
                      c.time);
    }
}

TEST(CalibraReport, NetTimeOfZeroOrLessCountsOneTickAndShowsNoTime) {
    // The two cases are 3 - 3 = 0 and 0 - 1 = -1 ticks. The ratio divides by one tick instead,
    // giving 6910.00, while the time stays at 00.00 and does not become 00.01.
    const time_record zero = calibra::subtract(calibra::to_record(3), calibra::to_record(3));
    const time_record negative = calibra::subtract(calibra::to_record(0), calibra::to_record(1));
    const std::string expected =
        "\nRatio to the first PC9801 :6910.00\n             Execute time : 00.00 sec.";
    EXPECT_EQ(calibra::report_tail(zero), expected);
    EXPECT_EQ(calibra::report_tail(negative), expected);
}

TEST(CalibraReport, TickCountsBecomeRecordsAndSubtractWithBorrows) {
    // 12345 ticks are 2 minutes (12000) and 345 hundredths over, which is 3 seconds and 45
    // hundredths.
    const time_record r = calibra::to_record(12345);
    EXPECT_EQ(r.ticks, 12345);
    EXPECT_EQ(r.minutes, 2);
    EXPECT_EQ(r.seconds, 3);
    EXPECT_EQ(r.hundredths, 45);

    // In every row run is at least overhead, so the unsigned difference taken below does not wrap
    // before its cast.
    struct subtraction {
        std::uint32_t run, overhead;
        int minutes, seconds, hundredths;
    };
    for (const auto& s : std::vector<subtraction>{{6200, 55, 1, 1, 45},   // hundredths borrow
                                                  {6010, 20, 0, 59, 90},  // both borrow
                                                  {9999, 111, 1, 38, 88},
                                                  {537, 0, 0, 5, 37}}) {
        SCOPED_TRACE(s.run);
        // For 6200 and 55 this is 1:02.00 less 0:00.55: the hundredths borrow a second (100 - 55 =
        // 45), leaving 2 - 1 = 1 second. For 6010 and 20, 1:00.10 less 0:00.20 gives 90
        // hundredths, the seconds then go from 0 to 59 by borrowing the minute, and no minute is
        // left.
        const time_record net = calibra::subtract(calibra::to_record(s.run), calibra::to_record(s.overhead));
        EXPECT_EQ(net.ticks, static_cast<std::int32_t>(s.run - s.overhead));
        EXPECT_EQ(net.minutes, s.minutes);
        EXPECT_EQ(net.seconds, s.seconds);
        EXPECT_EQ(net.hundredths, s.hundredths);
    }
}

TEST(CalibraReport, HeadHasNoColonAndTheAreaLineTwoAtAnyParagraph) {
    const std::string head = calibra::report_head();
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // head begins with this title.
    EXPECT_EQ(head.rfind("80X86 CPU Speed TEST v0.97", 0), 0u);
    EXPECT_NE(head.find("\nDHRYSTONE 30000 LOOPS\n"), std::string::npos);
    EXPECT_EQ(std::count(head.begin(), head.end(), '\n'), 2);
    // A colon in the head would shift the count below, where the third colon of the report has to
    // be the one before the ratio.
    EXPECT_EQ(std::count(head.begin(), head.end(), ':'), 0);
    EXPECT_EQ(calibra::area_line(0x3000), "Execute memory area 3000:0000 ->3000:1C28\n");
    for (const unsigned long paragraph : {0x0000ul, 0x0001ul, 0x1000ul, 0xABCDul, 0xFE3Dul}) {
        SCOPED_TRACE(paragraph);
        const std::string report = head + calibra::area_line(paragraph) +
                                   calibra::report_tail(calibra::to_record(1));
        std::size_t colon = std::string::npos;
        // npos + 1 wraps to 0, so the first search starts at the beginning of the report. The area
        // line supplies the first two colons and the ratio line the third.
        for (int i = 0; i < 3; ++i) colon = report.find(':', colon + 1);
        const std::size_t ratio_line = report.find("\nRatio to the first PC9801 :");
        ASSERT_NE(ratio_line, std::string::npos);
        // The match begins at the line break, and the colon is 27 characters after it.
        EXPECT_EQ(colon, ratio_line + 27);
        // The whole ratio line has to end within the first 256 bytes; a missing line break would
        // give npos and fail as well.
        EXPECT_LT(report.find('\n', colon), 256u);
    }
}

// A paragraph of 0 means that no usable area was given. The timer and paragraph of a refused row
// are not compared.
struct command_case {
    std::vector<const char*> args;
    bool accepted;
    int timer_kind;
    unsigned long paragraph;
};

TEST(CalibraCommandLine, OptionsAndTheirLimits) {
    // Of two timer options the last one wins: -i -p gives the PC-98 timer and -P -I the PC/AT one.
    // The area is kept as it was read, even FFFFF; whether the block fits there is left to
    // area_paragraph.
    const std::vector<command_case> cases = {
        {{}, true, calibra::timer_unchosen, 0},
        {{"-x"}, true, calibra::timer_unchosen, 0},
        {{"plain"}, true, calibra::timer_unchosen, 0},
        {{"-i", "-p"}, true, calibra::timer_pc98, 0},
        {{"-P", "-I"}, true, calibra::timer_pcat, 0},
        {{"-f"}, true, calibra::timer_bios, 0},
        {{"-A3000"}, true, calibra::timer_unchosen, 0x3000},
        {{"-a3000", "-F"}, true, calibra::timer_bios, 0x3000},
        {{"-Aabc"}, true, calibra::timer_unchosen, 0xABC},
        {{"-Azz"}, true, calibra::timer_unchosen, 0},
        {{"-A"}, true, calibra::timer_unchosen, 0},
        {{"-AFFFFF"}, true, calibra::timer_unchosen, 0xFFFFF},
        {{"-"}, true, calibra::timer_unchosen, 0},
        {{"a", "b", "c"}, false, calibra::timer_unchosen, 0},
        {{"-i", "-p", "-f"}, false, calibra::timer_unchosen, 0},
    };
    for (const auto& c : cases) {
        // The program's own name counts in argc, so two arguments make 3, which is still accepted,
        // and three make 4, which is refused.
        std::vector<const char*> argv = {"calibra"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(argv.size() > 1 ? argv[1] : "(none)");
        // New for each row, so no timer or area carries over from the row before.
        calibra::options o;
        EXPECT_EQ(calibra::read_command_line(static_cast<int>(argv.size()), argv.data(), o), c.accepted);
        if (!c.accepted) continue;
        EXPECT_EQ(o.timer_kind, c.timer_kind);
        EXPECT_EQ(o.paragraph, c.paragraph);
    }
}

TEST(CalibraArea, GivenParagraphIsUsedOnlyIfTheBlockFitsInMemory) {
    struct area_case {
        unsigned long given, used;
    };
    // 0xFE3D is the last paragraph from which 0x1C28 bytes fit in the 1 MiB block.
    for (const auto& c : std::vector<area_case>{{0, 0x1000},
                                                {0x3000, 0x3000},
                                                {0x0001, 0x0001},
                                                {0xFE3D, 0xFE3D},
                                                {0xFE3E, 0x1000},
                                                {0xFFFF, 0x1000},
                                                {0xFFFFF, 0x1000},
                                                {~0ul, 0x1000}}) {
        SCOPED_TRACE(c.given);
        // 0xFE3E0 + 0x1C28 is 0x100008, 8 bytes past 1 MiB, so that paragraph gives way to 0x1000.
        // With ~0ul, multiplying by 16 and adding the block size would wrap round to a small
        // number, so a limit tested on that sum would let it through.
        EXPECT_EQ(calibra::area_paragraph(c.given), c.used);
    }
}

}  // namespace
