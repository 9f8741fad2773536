// The printed channel sheet: the table of a plan's channels and a chart of their frequencies
// against the allowed bands, drawn with Cairo and Pango as a PDF of A4 pages, or as one tall
// PNG or SVG page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "axt/axt.h"
#include "axt/bands.h"

namespace axt {

enum class sheet_format { pdf, png, svg };
// The format a sheet's file name asks for by its extension (.pdf, .png or .svg, in any case);
// false for any other name.
bool sheet_format_of(std::string_view name, sheet_format& format);
constexpr const char* sheet_formats_text = ".pdf, .png or .svg";

// One channel as the sheet shows it: the texts in the table's own forms and the two
// frequencies in 100 Hz for the chart.
struct sheet_channel {
    int number = 0;
    long receive = 0, transmit = 0;
    std::string receive_text, transmit_text, offset_text, tone_mode, tone;
    bool outside = false;  // transmits outside the allowed bands
};

// The channels of the rows that hold a frequency, in channel order, each checked against
// the bands.
std::vector<sheet_channel> sheet_channels(const std::array<channel_row, channel_count>& rows,
                                          const band_set& bands);

struct sheet_input {
    std::string title;        // any text; bytes that are not UTF-8 are shown replaced
    std::string fingerprint;  // of the plan
    std::string date;         // as the heading prints it
    std::vector<sheet_channel> channels;
    band_set bands;
};

// Channels whose frequencies (receive and transmit) lie less than this apart share one axis
// of the chart.
constexpr long sheet_span_gap = 100000;  // 10 MHz in 100 Hz

// The colours of the chart's marks, as red, green and blue from 0 to 1: a reader of the SVG
// tells the marks apart by their stroke. Every mark is a vertical line from the axis, the
// receive marks above it, the transmit marks below.
struct sheet_colour { double red, green, blue; };
constexpr sheet_colour sheet_axis_colour{0, 0, 0};
constexpr sheet_colour sheet_receive_colour{0, 0.25, 0.75};
constexpr sheet_colour sheet_transmit_colour{0, 0.5, 0};
constexpr sheet_colour sheet_outside_colour{0.85, 0, 0};  // dashed, with a red number

// The sheet in the format's bytes; false with the reason in error when Cairo could not draw
// it.
bool draw_sheet(const sheet_input& input, sheet_format format, std::string& bytes,
                std::string& error);

}  // namespace axt
