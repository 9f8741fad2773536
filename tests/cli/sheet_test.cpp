// axt-cli sheet: the real program's PDF read back with poppler (pdfinfo, pdftotext), its SVG's
// marks found by their geometry and stroke, its PNG decoded by Cairo, and the refusals.
#include <gtest/gtest.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/cli_bench.h"
#include "tests/support/radio_files.h"
#include "tests/support/script_run.h"

using namespace testing_support;

namespace {

// A frequency in 100 Hz as the rows write it.
std::string mhz(long f) {
    char text[32];
    std::snprintf(text, sizeof text, "%03ld.%04ld", f / 10000, f % 10000);
    return text;
}

struct fixture_channel {
    int number;
    long receive, transmit;
};

// 200 channels, every receive frequency its own: 0..99 from 144 MHz in 12.5 kHz steps, every
// third 600 kHz down; 100..199 from 430 MHz in 25 kHz steps, some 7.6 MHz down, some 5 up.
std::vector<fixture_channel> two_hundred() {
    std::vector<fixture_channel> channels;
    for (int n = 0; n < 200; ++n) {
        const long rx = n < 100 ? 1440000 + n * 125 : 4300000 + (n - 100) * 250;
        const long shift = n < 100 ? (n % 3 == 0 ? -6000 : 0)
                                   : (n % 4 == 0 ? -76000 : n % 4 == 1 ? 50000 : 0);
        channels.push_back({n, rx, rx + shift});
    }
    return channels;
}

std::string offset_text(long shift) {
    const long m = std::labs(shift);
    char text[32];
    std::snprintf(text, sizeof text, "%c%02ld.%04ld", shift < 0 ? '-' : shift > 0 ? '+' : ' ',
                  m / 10000, m % 10000);
    return text;
}

std::string plan_file(const std::vector<fixture_channel>& channels) {
    std::vector<std::string> rows;
    for (const auto& c : channels)
        rows.push_back(channel_row_text(c.number, mhz(c.receive), offset_text(c.transmit - c.receive),
                                        c.number % 2 ? "Tone" : "None", c.number % 2 ? " 88.5" : "None "));
    return channel_file(true, true, rows);
}

run_result tool(const std::string& program, std::vector<std::string> args) {
    run_options o;
    o.program = program;
    o.args = std::move(args);
    return run_program(o);
}

int pdf_pages(const std::string& pdf) {
    const run_result info = tool("/usr/bin/pdfinfo", {pdf});
    EXPECT_EQ(info.status, 0) << info.err;
    std::smatch m;
    static const std::regex pages("\nPages: +([0-9]+)\n");
    return std::regex_search(info.out, m, pages) ? std::stoi(m[1]) : -1;
}

std::string page_text(const std::string& pdf, int first, int last) {
    const run_result r = tool("/usr/bin/pdftotext", {"-f", std::to_string(first), "-l",
                                                     std::to_string(last), "-layout", pdf, "-"});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
}

std::string date_text(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// ---- the PDF ------------------------------------------------------------------------------------

TEST(CliSheet, PdfIsA4PagesWithEveryChannelTheFingerprintAndPageNumbers) {
    struct plan_case {
        const char* name;
        std::vector<fixture_channel> channels;
        const char* title;  // nullptr: the default
        int min_pages, max_pages;
    };
    const std::vector<plan_case> cases = {
        {"one channel", {{7, 1465200, 1465200}}, nullptr, 1, 1},
        {"200 channels", two_hundred(), "Club radios", 2, 5},
    };
    for (const plan_case& c : cases) {
        SCOPED_TRACE(c.name);
        bench b(fresh_radio_image(1024));
        const std::string plan = b.put("plan.txt", plan_file(c.channels));
        const std::string pdf = b.s.path("sheet.pdf");
        std::vector<std::string> args = {"sheet", plan, "-o", pdf};
        if (c.title != nullptr) args.insert(args.end(), {"--title", c.title});
        const std::time_t before = std::time(nullptr);
        const run_result r = b.cli(args, false);
        const std::time_t after = std::time(nullptr);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out + r.err, "");

        const int pages = pdf_pages(pdf);
        EXPECT_GE(pages, c.min_pages);
        EXPECT_LE(pages, c.max_pages);
        const run_result sizes =
            tool("/usr/bin/pdfinfo", {"-f", "1", "-l", std::to_string(pages), pdf});
        std::size_t a4 = 0;
        for (std::size_t at = 0; (at = sizes.out.find("595.276 x 841.89 pts (A4)", at)) !=
                                 std::string::npos;
             ++at)
            ++a4;
        EXPECT_EQ(a4, static_cast<std::size_t>(pages)) << sizes.out;

        const std::string text = page_text(pdf, 1, pages);
        const run_result fingerprint = b.cli({"fingerprint", plan}, false);
        ASSERT_EQ(fingerprint.status, 0) << fingerprint.err;
        const std::string digits = fingerprint.out.substr(0, 16);
        EXPECT_NE(text.find("Fingerprint " + digits), std::string::npos) << text;
        EXPECT_TRUE(text.find(date_text(before)) != std::string::npos ||
                    text.find(date_text(after)) != std::string::npos);
        EXPECT_NE(text.find(c.title != nullptr ? c.title : "plan.txt"), std::string::npos);

        // The rows in channel order: each receive frequency first met after the one before.
        std::size_t last = 0;
        for (const fixture_channel& ch : c.channels) {
            const std::size_t at = text.find(mhz(ch.receive));
            ASSERT_NE(at, std::string::npos) << mhz(ch.receive);
            EXPECT_GT(at, last) << "channel " << ch.number << " out of order";
            last = at;
            EXPECT_NE(text.find(mhz(ch.transmit)), std::string::npos) << mhz(ch.transmit);
        }
        // Page numbers on every page of a sheet of more than one, none on a sheet of one.
        for (int p = 1; p <= pages; ++p) {
            const std::string one = page_text(pdf, p, p);
            const std::string numbered =
                "Page " + std::to_string(p) + " of " + std::to_string(pages);
            EXPECT_EQ(one.find(numbered) != std::string::npos, pages > 1) << numbered;
            EXPECT_NE(one.find("Fingerprint " + digits), std::string::npos) << "page " << p;
        }
    }
}

// The table's text is at least 8 points high where it prints: poppler's box of every
// frequency word is that of its font's size.
TEST(CliSheet, PdfTableTextIsAtLeastEightPoints) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", plan_file(two_hundred()));
    const std::string pdf = b.s.path("sheet.pdf");
    ASSERT_EQ(b.cli({"sheet", plan, "-o", pdf}, false).status, 0);
    const run_result boxes = tool("/usr/bin/pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    ASSERT_EQ(boxes.status, 0) << boxes.err;
    static const std::regex word(
        "yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">([0-9]{3}\\.[0-9]{4})</word>");
    int words = 0;
    for (std::sregex_iterator i(boxes.out.begin(), boxes.out.end(), word), end; i != end; ++i) {
        ++words;
        EXPECT_GE(std::stod((*i)[2]) - std::stod((*i)[1]), 8.0) << (*i)[3];
    }
    EXPECT_GE(words, 100);
    const run_result fonts = tool("/usr/bin/pdffonts", {pdf});
    EXPECT_NE(fonts.out.find("DejaVuSansMono"), std::string::npos) << fonts.out;
}

// ---- the chart, read from the SVG --------------------------------------------------------------
//
// Cairo's SVG has no ids and draws text as glyph outlines, so the test reads the marks by their
// geometry and stroke: every line is a <path> with a style and d="M x0 y0 L x1 y1". An axis is a
// horizontal black line that marks start on; a mark is a vertical line that starts on an axis, a receive mark
// (blue) going up, a transmit mark (green, or red and dashed when the channel transmits outside
// the allowed bands) going down. The fixture's frequencies are all different, so the place of a
// mark tells its channel; the channel's number beside its mark is read from the PDF of the same
// plan, whose words poppler gives with their boxes.

struct svg_line {
    double x0, y0, x1, y1;
    double red, green, blue;  // 0..100
    bool dashed;
};

std::vector<svg_line> svg_lines(const std::string& svg) {
    static const std::regex path(
        "<path style=\"([^\"]*)\" d=\"M ([-0-9.]+) ([-0-9.]+) L ([-0-9.]+) ([-0-9.]+) \"/>");
    static const std::regex stroke("stroke:rgb\\(([0-9.]+)%,([0-9.]+)%,([0-9.]+)%\\)");
    std::vector<svg_line> lines;
    for (std::sregex_iterator i(svg.begin(), svg.end(), path), end; i != end; ++i) {
        const std::string style = (*i)[1];
        std::smatch c;
        if (!std::regex_search(style, c, stroke)) continue;
        lines.push_back({std::stod((*i)[2]), std::stod((*i)[3]), std::stod((*i)[4]),
                         std::stod((*i)[5]), std::stod(c[1]), std::stod(c[2]), std::stod(c[3]),
                         style.find("stroke-dasharray") != std::string::npos});
    }
    return lines;
}

bool colour_is(const svg_line& l, double r, double g, double b) {
    return std::fabs(l.red - r) < 1 && std::fabs(l.green - g) < 1 && std::fabs(l.blue - b) < 1;
}

struct mark {
    double x;
    bool up;       // a receive mark
    bool outside;  // red, dashed
};

struct axis {
    double y, x0, x1;
    std::vector<mark> marks;
};

std::vector<axis> chart_axes(const std::string& svg) {
    const std::vector<svg_line> lines = svg_lines(svg);
    std::vector<axis> axes;
    for (const svg_line& l : lines)
        if (l.y0 == l.y1 && l.x1 - l.x0 > 400 && colour_is(l, 0, 0, 0)) axes.push_back({l.y0, l.x0, l.x1, {}});
    for (const svg_line& l : lines) {
        if (l.x0 != l.x1) continue;
        for (axis& a : axes) {
            if (l.y0 != a.y) continue;
            const bool up = l.y1 < l.y0;
            const bool blue = colour_is(l, 0, 25, 75), green = colour_is(l, 0, 50, 0),
                       red = colour_is(l, 85, 0, 0);
            EXPECT_TRUE(up ? blue : green || red) << "a mark of another colour at x " << l.x0;
            EXPECT_EQ(red, l.dashed) << "at x " << l.x0;
            a.marks.push_back({l.x0, up, red});
        }
    }
    // The heading's rule is such a line too, with no marks.
    std::erase_if(axes, [](const axis& a) { return a.marks.empty(); });
    std::sort(axes.begin(), axes.end(), [](const axis& a, const axis& b) { return a.y < b.y; });
    return axes;
}

// The number words of the PDF's chart (below the words "Band chart"), with their middles.
std::vector<std::pair<std::string, double>> chart_numbers(const std::string& pdf) {
    const run_result boxes = tool("/usr/bin/pdftotext", {"-bbox", pdf, "-"});
    EXPECT_EQ(boxes.status, 0) << boxes.err;
    const std::size_t chart = boxes.out.find(">chart</word>");
    EXPECT_NE(chart, std::string::npos);
    static const std::regex word("xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" "
                                 "yMax=\"[0-9.]+\">([0-9]{3})</word>");
    std::vector<std::pair<std::string, double>> numbers;
    const std::string after = boxes.out.substr(chart == std::string::npos ? 0 : chart);
    for (std::sregex_iterator i(after.begin(), after.end(), word), end; i != end; ++i)
        numbers.emplace_back((*i)[3], (std::stod((*i)[1]) + std::stod((*i)[2])) / 2);
    return numbers;
}

TEST(CliSheet, SvgMarksEachChannelOnItsSpansAxisAtItsFrequencies) {
    // Three spans: 51-52 MHz, 145.0250-146.5200 MHz and 431.5-439.1 MHz; channel 3 transmits
    // above the 144-146 band.
    const std::vector<fixture_channel> channels = {
        {1, 1455000, 1455000}, {2, 1456250, 1450250}, {3, 1465200, 1465200},
        {10, 4335000, 4335000}, {11, 4391000, 4315000}, {12, 510000, 520000},
    };
    const std::vector<std::vector<int>> spans = {{12}, {1, 2, 3}, {10, 11}};
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", plan_file(channels));
    const std::string allow = "50-54,144-146,430-440";
    for (const char* out : {"sheet.svg", "sheet.pdf"}) {
        const run_result r = b.cli({"sheet", plan, "-o", b.s.path(out), "--allow", allow}, false);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::vector<axis> axes = chart_axes(read_file(b.s.path("sheet.svg")));
    const auto numbers = chart_numbers(b.s.path("sheet.pdf"));
    ASSERT_EQ(axes.size(), spans.size());
    int outside_marks = 0;
    for (std::size_t s = 0; s < spans.size(); ++s) {
        SCOPED_TRACE("span " + std::to_string(s));
        const axis& a = axes[s];
        ASSERT_EQ(a.marks.size(), 2 * spans[s].size());
        // The axis's scale from its marks: x = x0 + k * f, fitted on the lowest and highest
        // frequency of the span; every other mark must sit where its frequency puts it.
        std::vector<std::pair<long, bool>> expected;  // frequency, receive
        for (const int n : spans[s])
            for (const auto& c : channels)
                if (c.number == n) expected.insert(expected.end(), {{c.receive, true}, {c.transmit, false}});
        const auto [lo, hi] = std::minmax_element(expected.begin(), expected.end());
        std::vector<double> xs;
        for (const mark& m : a.marks) xs.push_back(m.x);
        const double x_lo = *std::min_element(xs.begin(), xs.end());
        const double x_hi = *std::max_element(xs.begin(), xs.end());
        const double k = (x_hi - x_lo) / double(hi->first - lo->first);
        ASSERT_GT(k, 0);
        for (const int n : spans[s]) {
            for (const auto& c : channels) {
                if (c.number != n) continue;
                for (const bool receive : {true, false}) {
                    const long f = receive ? c.receive : c.transmit;
                    const double x = x_lo + k * double(f - lo->first);
                    const auto found = std::find_if(a.marks.begin(), a.marks.end(), [&](const mark& m) {
                        return m.up == receive && std::fabs(m.x - x) < 0.2;
                    });
                    ASSERT_NE(found, a.marks.end()) << "channel " << n << (receive ? " rx " : " tx ") << mhz(f);
                    EXPECT_GE(found->x, a.x0);
                    EXPECT_LE(found->x, a.x1);
                    EXPECT_EQ(found->outside, !receive && n == 3) << "channel " << n;
                    outside_marks += found->outside;
                    char number[8];
                    std::snprintf(number, sizeof number, "%03d", n);
                    EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(), [&](const auto& w) {
                        return w.first == number && std::fabs(w.second - found->x) < 0.5;
                    })) << "no number " << number << " at its mark";
                }
            }
        }
    }
    EXPECT_EQ(outside_marks, 1);
    // In the table, the row of channel 3 alone says so.
    const std::string text = page_text(b.s.path("sheet.pdf"), 1, 1);
    static const std::regex said("\n *([0-9]{3}) .*outside the allowed bands");
    std::vector<std::string> rows;
    for (std::sregex_iterator i(text.begin(), text.end(), said), end; i != end; ++i)
        rows.push_back((*i)[1]);
    EXPECT_EQ(rows, std::vector<std::string>{"003"}) << text;
}

// ---- PNG and SVG as their formats -------------------------------------------------------------

struct png_reader {
    std::string bytes;
    std::size_t at = 0;
};

cairo_status_t read_png_bytes(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<png_reader*>(closure);
    if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::copy_n(r->bytes.data() + r->at, length, data);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

unsigned big_endian(const std::string& b, std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

TEST(CliSheet, PngAndSvgAreWellFormedOneTallPage) {
    bench b(fresh_radio_image(1024));
    const std::string plan = b.put("plan.txt", plan_file(two_hundred()));
    for (const char* out : {"sheet.png", "sheet.svg"})
        ASSERT_EQ(b.cli({"sheet", plan, "-o", b.s.path(out)}, false).status, 0) << out;

    png_reader png{read_file(b.s.path("sheet.png"))};
    ASSERT_GE(png.bytes.size(), 33u);
    EXPECT_EQ(png.bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.bytes.substr(12, 4), "IHDR");
    const unsigned width = big_endian(png.bytes, 16), height = big_endian(png.bytes, 20);
    EXPECT_GE(width, 600u);
    EXPECT_EQ(width, 1241u);  // A4's width at 150 dots an inch
    EXPECT_GT(height, 2 * 1754u) << "the 200 channels' table and chart on one page";
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(read_png_bytes, &png);
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(image), static_cast<int>(width));
    EXPECT_EQ(cairo_image_surface_get_height(image), static_cast<int>(height));
    cairo_surface_destroy(image);

    const std::string svg_path = b.s.path("sheet.svg");
    const run_result lint = tool("/usr/bin/xmllint", {"--noout", svg_path});
    EXPECT_EQ(lint.status, 0) << lint.err;
    const std::string svg = read_file(svg_path);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(svg, m, std::regex("<svg [^>]*height=\"([0-9.]+)pt\"")));
    EXPECT_GT(std::stod(m[1]), 2 * 841.89) << "one tall page";
    EXPECT_EQ(chart_axes(svg).size(), 2u);  // 144-145.2 MHz and 422.4-439.9 MHz
}

// ---- refusals -----------------------------------------------------------------------------------

TEST(CliSheet, RefusesABadOutputNameAPlanItCannotReadAndBadBands) {
    bench b(fresh_radio_image(1024));
    const std::string good = b.put("plan.txt", plan_file({{7, 1465200, 1465200}}));
    const std::string bad =
        b.put("bad.txt", channel_file(true, true, {channel_row_text(5, "999.9999", " 00.0000", "None", "None ")}));
    struct refusal {
        const char* why;
        std::string plan, out;
        std::vector<std::string> more;
        int status;
        const char* said;
    };
    const std::vector<refusal> cases = {
        {"a .txt output", good, "sheet.txt", {}, 2, ".pdf, .png or .svg"},
        {"no extension", good, "sheet", {}, 2, ".pdf, .png or .svg"},
        {"a missing plan", b.s.path("none.txt"), "sheet.pdf", {}, 3, "none.txt"},
        {"a plan with a bad row", bad, "sheet.pdf", {}, 3, "bad.txt"},
        {"a malformed --allow", good, "sheet.pdf", {"--allow", "144-"}, 2, "--allow"},
        {"a folder that is missing", good, "nowhere/sheet.pdf", {}, 3, "nowhere/sheet.pdf"},
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<std::string> args = {"sheet", c.plan, "-o", b.s.path(c.out)};
        args.insert(args.end(), c.more.begin(), c.more.end());
        const run_result r = b.cli(args, false);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(file_exists(b.s.path(c.out)));
    }
}

}  // namespace
