// CHIRP CSV files: what the reader makes of hand-made and damaged files, and that the
// writer's lines come back as the rows they were made from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "axt/chirp.h"
#include "platform/kit/kit.h"
#include "tests/support/eeprom_radio.h"

namespace {

using testing_support::channel_row_text;

std::string row_of(const axt::channel_plan& plan, int n) {
    return plan.rows[static_cast<std::size_t>(n)].data();
}

// The faults a reading kept, as the operator reads them.
std::vector<std::string> fault_texts(const axt::plan_reading& reading) {
    std::vector<std::string> texts;
    for (const auto& f : reading.faults.first) texts.push_back(axt::fault_text(f));
    return texts;
}

std::vector<std::string> notice_texts(const axt::plan_reading& reading) {
    std::vector<std::string> texts;
    for (const auto& n : reading.notices) texts.push_back(axt::notice_text(n));
    return texts;
}

std::vector<int> filled_channels(const axt::channel_plan& plan) {
    std::vector<int> filled;
    for (int n = 0; n < axt::channel_count; ++n)
        if (plan.rows[static_cast<std::size_t>(n)][10] != ' ') filled.push_back(n);
    return filled;
}

TEST(ChirpCsv, RecognisesTheHeaderAfterBomAndComments) {
    struct Case {
        const char* text;
        bool csv;
    };
    const Case cases[] = {
        {"Location,Name,Frequency\r\n", true},
        {"\xEF\xBB\xBFLocation,Frequency\n", true},
        {"# exported\n#\r\nLocation,Frequency\n", true},
        {"\xEF\xBB\xBF# note\nLocation,Frequency\n", true},
        {"Location;Frequency\n", false},
        {" Location,Frequency\n", false},
        {"LCD Display: Channel\r\nProtect: Yes\r\n", false},
        {"# only a comment\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(axt::is_chirp_csv(c.text), c.csv);
    }
}

// Columns in an order of their own, a BOM, comment lines, quoted fields, and the forms a
// spreadsheet or another program leaves behind.
TEST(ChirpCsv, ReadsAHandMadeFile) {
    const std::string text =
        "\xEF\xBB\xBF# club repeaters, from the spreadsheet\r\n"
        "# second comment line\r\n"
        "Name,Tone,Frequency,Location,Duplex,Offset,cToneFreq,rToneFreq,Extra,CrossMode\r\n"
        "\"Home, simplex\",,146.520000,0,,0.000000,88.5,88.5,x,Tone->Tone\r\n"
        "RPT,Tone,145.6125,3,-,0.6,67.0,100.0,,Tone->Tone\r\n"
        // TSQL listens on cToneFreq, whatever rToneFreq holds
        "TSQ,TSQL,439.2 MHz,7,+,5.000000,123.0,88.5,,Tone->Tone\r\n"
        // split: transmit 144.9 MHz, so the offset is -0.6 MHz
        "SPL,,145.500000,12,split,144.900000,88.5,88.5,,Tone->Tone\r\n"
        "KHZ,,145612.5 kHz,13,,9.000000,88.5,88.5,,\r\n"
        "X,Cross,145.000000,20,+,0.600000,141.3,141.3,,Tone->Tone\r\n"
        // frequency 0: a row CHIRP leaves unused, skipped whatever else it holds
        "EMPTY,DTCS,0.000000,250,?,,,,,\r\n"
        "\r\n"
        "LAST,,50.025,199,+,1,88.5,88.5,,\n";
    axt::channel_plan plan = axt::blank_plan();
    const axt::plan_reading reading = axt::read_chirp_csv(text, plan);
    EXPECT_EQ(fault_texts(reading), std::vector<std::string>{});
    EXPECT_EQ(notice_texts(reading),
              std::vector<std::string>{"Name not kept on 7 lines (the radio has no channel names)"});

    EXPECT_EQ(filled_channels(plan), (std::vector<int>{0, 3, 7, 12, 13, 20, 199}));
    EXPECT_EQ(row_of(plan, 0), channel_row_text(0, "146.5200", " 00.0000", "None", "None "));
    EXPECT_EQ(row_of(plan, 3), channel_row_text(3, "145.6125", "-00.6000", "Tone", "100.0"));
    EXPECT_EQ(row_of(plan, 7), channel_row_text(7, "439.2000", "+05.0000", "T/TSQ", "123.0"));
    EXPECT_EQ(row_of(plan, 12), channel_row_text(12, "145.5000", "-00.6000", "None", "None "));
    EXPECT_EQ(row_of(plan, 13), channel_row_text(13, "145.6125", " 00.0000", "None", "None "));
    EXPECT_EQ(row_of(plan, 20), channel_row_text(20, "145.0000", "+00.6000", "T/TSQ", "141.3"));
    EXPECT_EQ(row_of(plan, 199), channel_row_text(199, "050.0250", "+01.0000", "None", "None "));
}

TEST(ChirpCsv, TsqlTakesRToneFreqWhenThereIsNoCToneFreqColumn) {
    axt::channel_plan plan = axt::blank_plan();
    EXPECT_FALSE(axt::read_chirp_csv("Location,Frequency,Tone,rToneFreq\n"
                                     "5,146.520000,TSQL,162.2\n",
                                     plan)
                     .refused());
    EXPECT_EQ(row_of(plan, 5), channel_row_text(5, "146.5200", " 00.0000", "T/TSQ", "162.2"));
}

// Each bad row with its line and column. In one file the faults come in the order of the
// file, the first few of them whole and the rest counted; the rows that were good are no
// reason to stop, and no bad row reaches the table.
TEST(ChirpCsv, ReportsTheBadRowsWithTheirLinesAndColumns) {
    const char* range = "Range: 10.0000-999.9950 in 5/12.5KHz Steps";
    const char* combination = "Frequency/Offset Combination Invalid";
    struct Case {
        const char* row;  // Location,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,CrossMode
        const char* column;
        const char* message;  // nullptr: a good row
    };
    const Case cases[] = {
        {"1,146.520000,,0,,88.5,88.5,Tone->Tone", "", nullptr},
        {"x,146.520000,,0,,88.5,88.5,Tone->Tone", "Location", "Location \"x\" Is Not A Number"},
        {"200,146.520000,,0,,88.5,88.5,Tone->Tone", "Location", "Location 200 Greater Than 199"},
        {"1,146.550000,,0,,88.5,88.5,Tone->Tone", "Location", "Location 1 Also On Line 2"},
        {"2,146.521000,,0,,88.5,88.5,Tone->Tone", "Frequency", range},
        {"3,9.995000,,0,,88.5,88.5,Tone->Tone", "Frequency", range},
        {"4,1000.000000,,0,,88.5,88.5,Tone->Tone", "Frequency", range},
        {"5,146.5200001,,0,,88.5,88.5,Tone->Tone", "Frequency",
         "Frequency \"146.5200001\" Is Not A Number Of MHz"},
        {"6,,,0,,88.5,88.5,Tone->Tone", "Frequency", "Frequency \"\" Is Not A Number Of MHz"},
        {"7,146.520000,+,16.000000,,88.5,88.5,Tone->Tone", "Offset", "Range: -15.9950 to +15.9950"},
        {"8,999.995000,+,0.600000,,88.5,88.5,Tone->Tone", "Offset", combination},
        {"9,10.000000,-,0.005000,,88.5,88.5,Tone->Tone", "Offset", combination},
        {"10,146.520000,split,170.000000,,88.5,88.5,Tone->Tone", "Offset",
         "Range: -15.9950 to +15.9950"},
        {"11,146.520000,x,0.6,,88.5,88.5,Tone->Tone", "Duplex",
         "Duplex \"x\" Is Not +, - or split"},
        // receive only: the radio transmits on every channel
        {"23,146.520000,off,0,,88.5,88.5,Tone->Tone", "Duplex",
         "Duplex off (Receive Only) Cannot Be Held"},
        {"24,146.520000,OFF,0,,88.5,88.5,Tone->Tone", "Duplex",
         "Duplex off (Receive Only) Cannot Be Held"},
        {"12,146.520000,+,abc,,88.5,88.5,Tone->Tone", "Offset",
         "Offset \"abc\" Is Not A Number Of MHz"},
        {"13,146.520000,,0,DTCS,88.5,88.5,Tone->Tone", "Tone", "Tone Mode DTCS Cannot Be Held"},
        {"14,146.520000,,0,DTCS-R,88.5,88.5,Tone->Tone", "Tone", "Tone Mode DTCS-R Cannot Be Held"},
        {"15,146.520000,,0,TSQL-R,88.5,88.5,Tone->Tone", "Tone", "Tone Mode TSQL-R Cannot Be Held"},
        {"16,146.520000,,0,Cross,88.5,88.5,DTCS->Tone", "CrossMode",
         "Cross Mode \"DTCS->Tone\" Cannot Be Held"},
        {"17,146.520000,,0,Cross,88.5,100.0,Tone->Tone", "cToneFreq",
         "Tone->Tone With Two Different Tones Cannot Be Held"},
        {"18,146.520000,,0,Tone,60.0,88.5,Tone->Tone", "rToneFreq",
         "Tone \"60.0\" Is Not In The Tone List"},
        {"19,146.520000,,0,TSQL,88.5,88.6,Tone->Tone", "cToneFreq",
         "Tone \"88.6\" Is Not In The Tone List"},
        {"20,146.520000,,0,Bogus,88.5,88.5,Tone->Tone", "Tone", "Unknown Tone Mode \"Bogus\""},
        {"21,146.520000", "", "Row Has 2 Of The 8 Fields"},
        {"22,146.520000,,0,,88.5,88.5,Tone->Tone", "", nullptr},
    };
    const std::string header =
        "Location,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,CrossMode\n";
    const auto fault_at = [](int line, const Case& c) {
        const std::string column = *c.column ? std::string(", ") + c.column : "";
        return "Line " + std::to_string(line) + column + ": " + c.message;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // A location seen before is a fault only after the row that has it first, below.
        if (c.message && std::string(c.message).find("Also On Line") != std::string::npos)
            continue;
        axt::channel_plan plan = axt::blank_plan();
        const axt::plan_reading reading =
            axt::read_chirp_csv(header + "0,146.520000,,0,,88.5,88.5,Tone->Tone\n" + c.row, plan);
        EXPECT_EQ(fault_texts(reading),
                  c.message ? std::vector<std::string>{fault_at(3, c)} : std::vector<std::string>{});
    }

    std::string text = header;
    std::vector<std::string> expected;
    int line = 1;
    for (const auto& c : cases) {
        text += std::string(c.row) + "\n";
        ++line;
        if (c.message) expected.push_back(fault_at(line, c));
    }
    ASSERT_GT(expected.size(), axt::fault_list::kept);
    axt::channel_plan plan = axt::blank_plan();
    const axt::plan_reading reading = axt::read_chirp_csv(text, plan);
    EXPECT_EQ(fault_texts(reading),
              std::vector<std::string>(expected.begin(), expected.begin() + axt::fault_list::kept));
    EXPECT_EQ(reading.faults.total, expected.size());
    EXPECT_EQ(filled_channels(plan), (std::vector<int>{1, 22}));
}

// A file of thousands of bad lines keeps no more than the first few faults, and counts
// every one.
TEST(ChirpCsv, KeepsTheFirstFaultsOfAFileOfManyAndCountsThemAll) {
    constexpr int bad_lines = 5000;
    std::string text = "Location,Frequency\n";
    for (int i = 0; i < bad_lines; ++i) text += "1,146.5211\n";
    axt::channel_plan plan = axt::blank_plan();
    const axt::plan_reading reading = axt::read_chirp_csv(text, plan);
    ASSERT_EQ(reading.faults.first.size(), axt::fault_list::kept);
    EXPECT_EQ(reading.faults.total, 2u * bad_lines - 1);  // all but the first also repeat location 1
    EXPECT_EQ(axt::fault_text(reading.faults.first[0]),
              "Line 2, Frequency: Range: 10.0000-999.9950 in 5/12.5KHz Steps");
    EXPECT_EQ(axt::fault_text(reading.faults.first[1]), "Line 3, Location: Location 1 Also On Line 2");
    EXPECT_EQ(reading.faults.first.back().line, 7);
}

// The file's own text in a message: its control characters written out, never sent as they
// are, and a long value cut where a character begins.
TEST(ChirpCsv, QuotesTheFilesTextWithItsControlCharactersWrittenOut) {
    struct Case {
        std::string tone_mode;  // quoted in "Unknown Tone Mode ..."
        std::string shown;
    };
    const Case cases[] = {
        {"\"a\nb\"", "\"a\\nb\""},
        {"\x1b[2J", "\"\\x1b[2J\""},
        {"\"\x07\tx\r\"", "\"\\x07\\tx\\r\""},
        {"\xC2\x9B" "31m", "\"\\xc2\\x9b31m\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},
        {"abcdefghijk\xC3\xA9z", "\"abcdefghijk...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        axt::channel_plan plan = axt::blank_plan();
        const axt::plan_reading reading =
            axt::read_chirp_csv("Location,Frequency,Tone\n1,146.520000," + c.tone_mode + "\n", plan);
        EXPECT_EQ(fault_texts(reading),
                  std::vector<std::string>{"Line 2, Tone: Unknown Tone Mode " + c.shown});
    }
}

// Mode: FM and NFM are taken, NFM as FM; every other modulation is refused.
// Values the radio does not keep are taken and said, one notice for each kind with how many
// lines gave one; what the export writes draws none.
TEST(ChirpCsv, RefusesOtherModesAndNotesWhatIsNotKept) {
    struct Case {
        const char* fields;  // Name,Mode,Skip,Power,Comment
        const char* fault;   // the fault of the row, or nullptr
        const char* notice;  // the one notice of a good row, or nullptr
    };
    const Case cases[] = {
        {",FM,,50W,", nullptr, nullptr},
        {",,,,", nullptr, nullptr},
        {",fm,, 50.0 W,", nullptr, nullptr},
        {"Town,FM,,50W,", nullptr, "Name not kept on 1 line (the radio has no channel names)"},
        {",FM,,50W,note", nullptr, "Comment not kept on 1 line (the radio has no comments)"},
        {",FM,S,50W,", nullptr, "Skip not kept on 1 line (the radio has no scan skip marks)"},
        {",FM,P,50W,", nullptr, "Skip not kept on 1 line (the radio has no scan skip marks)"},
        {",FM,,5W,", nullptr,
         "Power not kept on 1 line (a channel holds no power level)"},
        {",FM,,High,", nullptr,
         "Power not kept on 1 line (a channel holds no power level)"},
        {",NFM,,50W,", nullptr,
         "Mode NFM taken as FM on 1 line (the radio has no narrow FM)"},
        {",AM,,50W,", "Line 2, Mode: Mode \"AM\" Cannot Be Held", nullptr},
        {",DV,,50W,", "Line 2, Mode: Mode \"DV\" Cannot Be Held", nullptr},
        {",DMR,,50W,", "Line 2, Mode: Mode \"DMR\" Cannot Be Held", nullptr},
        {",WFM,,50W,", "Line 2, Mode: Mode \"WFM\" Cannot Be Held", nullptr},
        {"Town,AM,S,5W,", "Line 2, Mode: Mode \"AM\" Cannot Be Held", nullptr},
    };
    const std::string header = "Location,Frequency,Name,Mode,Skip,Power,Comment\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        axt::channel_plan plan = axt::blank_plan();
        const axt::plan_reading reading =
            axt::read_chirp_csv(header + "1,146.520000," + c.fields + "\n", plan);
        EXPECT_EQ(fault_texts(reading),
                  c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{});
        EXPECT_EQ(notice_texts(reading),
                  c.notice ? std::vector<std::string>{c.notice} : std::vector<std::string>{});
        if (!c.fault) {
            EXPECT_EQ(row_of(plan, 1), channel_row_text(1, "146.5200", " 00.0000", "None", "None "));
        }
    }

    // One notice per kind, in a fixed order, counting the lines; rows with frequency 0 are
    // skipped and count for nothing.
    axt::channel_plan plan = axt::blank_plan();
    const axt::plan_reading reading = axt::read_chirp_csv(
        header + "1,146.52,A,NFM,S,5W,x\n2,146.53,B,FM,,,\n3,146.54,,NFM,,,\n4,0,C,AM,S,1W,y\n", plan);
    EXPECT_EQ(fault_texts(reading), std::vector<std::string>{});
    EXPECT_EQ(notice_texts(reading),
              (std::vector<std::string>{
                  "Name not kept on 2 lines (the radio has no channel names)",
                  "Comment not kept on 1 line (the radio has no comments)",
                  "Skip not kept on 1 line (the radio has no scan skip marks)",
                  "Power not kept on 1 line (a channel holds no power level)",
                  "Mode NFM taken as FM on 2 lines (the radio has no narrow FM)",
              }));
    EXPECT_EQ(filled_channels(plan), (std::vector<int>{1, 2, 3}));

    // Each fits a line of the error box, at more lines than a file can hold.
    for (axt::plan_notice n : reading.notices) {
        n.lines = 9'999'999;
        EXPECT_LE(axt::notice_text(n).size(), static_cast<std::size_t>(message_limit))
            << axt::notice_text(n);
    }
}

TEST(ChirpCsv, ReportsEveryFaultOfOneRow) {
    axt::channel_plan plan = axt::blank_plan();
    const std::vector<std::string> got = fault_texts(axt::read_chirp_csv(
        "Location,Frequency,Tone,rToneFreq\n"
        "300,146.5211,Tone,61.0\n",
        plan));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "Line 2, Location: Location 300 Greater Than 199",
                       "Line 2, Frequency: Range: 10.0000-999.9950 in 5/12.5KHz Steps",
                       "Line 2, rToneFreq: Tone \"61.0\" Is Not In The Tone List"}));
}

TEST(ChirpCsv, RefusesAFileWithoutItsRequiredColumns) {
    struct Case {
        const char* text;
        std::vector<std::string> faults;
    };
    const Case cases[] = {
        {"Location,Name\n1,x\n", {"Line 1: No Frequency Column"}},
        {"# c\nName,Frequency\n", {"Line 2: No Location Column"}},
        {"Location,Frequency\n1,\"146.52\n", {"Line 2: Quotation Mark Never Closed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        axt::channel_plan plan = axt::blank_plan();
        EXPECT_EQ(fault_texts(axt::read_chirp_csv(c.text, plan)), c.faults);
    }
}

// A quoted field may hold a line end: the rows after it keep their own line numbers.
TEST(ChirpCsv, CountsLinesInsideQuotedFields) {
    axt::channel_plan plan = axt::blank_plan();
    const auto faults = axt::read_chirp_csv("Location,Name,Frequency\n"
                                            "1,\"two\nlines\",146.520000\n"
                                            "2,,146.5211\n",
                                            plan)
                            .faults;
    ASSERT_EQ(faults.total, 1u);
    EXPECT_EQ(faults.first[0].line, 4);
    EXPECT_EQ(row_of(plan, 1), channel_row_text(1, "146.5200", " 00.0000", "None", "None "));
}

// Every way a line can end: CR LF, LF, and a CR alone; each counts one line.
TEST(ChirpCsv, TakesEveryKindOfLineEnd) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        const std::string e = end;
        axt::channel_plan plan = axt::blank_plan();
        const auto reading = axt::read_chirp_csv("Location,Name,Frequency" + e + "1,\"a" + e +
                                                     "b\",146.520000" + e + "2,,146.5211" + e,
                                                 plan);
        EXPECT_EQ(fault_texts(reading),
                  std::vector<std::string>{
                      "Line 4, Frequency: Range: 10.0000-999.9950 in 5/12.5KHz Steps"});
        EXPECT_EQ(filled_channels(plan), std::vector<int>{1});
    }
}

}  // namespace

namespace {

// Rows at the edges of what a channel can hold, each with the line the export gives it.
struct EdgeRow {
    int number;
    const char* frequency;
    const char* offset;
    const char* mode;
    const char* tone;
    const char* csv;
};
const EdgeRow edge_rows[] = {
    {0, "010.0000", " 00.0000", "None", "None ",
     "0,,10.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,"},
    {13, "146.5200", "+00.6000", "Tone", "100.0",
     "13,,146.520000,+,0.600000,Tone,100.0,100.0,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,"},
    {14, "145.6125", "-00.6000", "T/TSQ", " 67.0",
     "14,,145.612500,-,0.600000,TSQL,67.0,67.0,023,NN,023,Tone->Tone,FM,12.50,,50W,,,,,"},
    {15, "147.0000", "+00.0125", "Tone", "254.1",
     "15,,147.000000,+,0.012500,Tone,254.1,254.1,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,"},
    {99, "999.9950", " 00.0000", "T/TSQ", "254.1",
     "99,,999.995000,,0.000000,TSQL,254.1,254.1,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,"},
    // transmit exactly 10.0000 MHz and exactly 999.9950 MHz
    {150, "025.9950", "-15.9950", "Tone", " 88.5",
     "150,,25.995000,-,15.995000,Tone,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,"},
    {151, "984.0000", "+15.9950", "None", "None ",
     "151,,984.000000,+,15.995000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,50W,,,,,"},
    {199, "146.0125", "+15.9975", "T/TSQ", "123.0",
     "199,,146.012500,+,15.997500,TSQL,123.0,123.0,023,NN,023,Tone->Tone,FM,12.50,,50W,,,,,"},
};

axt::channel_plan plan_of_edge_rows() {
    axt::channel_plan plan = axt::blank_plan();
    for (const auto& e : edge_rows) {
        const std::string row = channel_row_text(e.number, e.frequency, e.offset, e.mode, e.tone);
        std::copy(row.begin(), row.end(), plan.rows[static_cast<std::size_t>(e.number)].begin());
    }
    return plan;
}

TEST(ChirpCsvExport, WritesTheHeaderAndOneLinePerFilledChannel) {
    std::string expected =
        "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
        "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
    for (const auto& e : edge_rows) expected += std::string(e.csv) + "\r\n";
    EXPECT_EQ(axt::chirp_csv(plan_of_edge_rows()), expected);
    EXPECT_EQ(axt::chirp_csv(axt::blank_plan()), expected.substr(0, expected.find('\n') + 1));
}

TEST(ChirpCsvExport, ComesBackAsTheSameRows) {
    const axt::channel_plan plan = plan_of_edge_rows();
    axt::channel_plan back = axt::blank_plan();
    const axt::plan_reading reading = axt::read_chirp_csv(axt::chirp_csv(plan), back);
    EXPECT_EQ(fault_texts(reading), std::vector<std::string>{});
    EXPECT_EQ(notice_texts(reading), std::vector<std::string>{});  // the export keeps all
    EXPECT_EQ(back.rows, plan.rows);
}

}  // namespace
