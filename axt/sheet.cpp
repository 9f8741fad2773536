// The printed channel sheet. The layout is decided first (which block goes on which page and
// where), so each heading knows the page count, then drawn with Cairo, its text laid out by
// Pango; the surface writes its format into memory.
#include "axt/sheet.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "axt/channel.h"
#include "axt/plan.h"

namespace axt {

namespace {

// ---- the channels ---------------------------------------------------------------------------

// A frequency in 100 Hz as the table's rows write one: MMM.KKKK.
std::string row_frequency_text(long frequency) {
    char text[32];
    const long magnitude = frequency < 0 ? -frequency : frequency;
    std::snprintf(text, sizeof text, "%s%03ld.%04ld", frequency < 0 ? "-" : "", magnitude / 10000,
                  magnitude % 10000);
    return text;
}

// A row's column as the row shows it; a row cut short by its end reads as blanks.
std::string column(const channel_row& row, std::size_t pos, std::size_t len) {
    std::string text(row.data() + pos, len);
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// ---- the page ---------------------------------------------------------------------------------

// A4 in points; the PNG at 150 dots an inch.
constexpr double page_width = 595.2756;
constexpr double page_height = 841.8898;
constexpr double png_scale = 150.0 / 72.0;
constexpr double margin = 40;
constexpr double content_width = page_width - 2 * margin;

constexpr const char* table_font = "DejaVu Sans Mono 9";
constexpr const char* title_font = "DejaVu Sans Bold 13";
constexpr const char* heading_font = "DejaVu Sans Mono 9";
constexpr const char* caption_font = "DejaVu Sans Bold 9";
constexpr const char* table_heading_font = "DejaVu Sans Mono Bold 9";
constexpr const char* chart_font = "DejaVu Sans Mono 7";

constexpr double heading_height = 46;
constexpr double row_height = 11;
constexpr double chart_title_height = 30;

// Chart geometry: a span's caption, its receive labels in levels above the axis, the axis,
// the transmit labels in levels below, the scale.
constexpr double caption_height = 14;
constexpr double label_height = 9;
constexpr double mark_base = 6;      // the shortest mark, from the axis to the first level
constexpr double scale_height = 14;  // the scale's numbers under the lowest level
constexpr double span_gap = 16;
constexpr double label_space = 3;    // between two numbers on one level
constexpr std::size_t max_levels = 12;

struct surface_deleter { void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); } };
struct context_deleter { void operator()(cairo_t* c) const { cairo_destroy(c); } };
struct gobject_deleter { void operator()(void* o) const { g_object_unref(o); } };
struct font_deleter {
    void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
using surface_ptr = std::unique_ptr<cairo_surface_t, surface_deleter>;
using context_ptr = std::unique_ptr<cairo_t, context_deleter>;
using pango_context_ptr = std::unique_ptr<PangoContext, gobject_deleter>;
using layout_ptr = std::unique_ptr<PangoLayout, gobject_deleter>;
using font_ptr = std::unique_ptr<PangoFontDescription, font_deleter>;

// Text as Pango takes it: valid UTF-8, anything else shown as the replacement character.
std::string valid_utf8(const std::string& text) {
    char* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

// Pango on the surface, its points the surface's units (72 a inch), one layout a text.
struct writer {
    cairo_t* cr;
    pango_context_ptr context;
    std::vector<std::pair<std::string, font_ptr>> fonts;

    explicit writer(cairo_t* c)
        : cr(c), context(pango_font_map_create_context(pango_cairo_font_map_get_default())) {
        pango_cairo_context_set_resolution(context.get(), 72);
        pango_cairo_update_context(cr, context.get());
    }

    const PangoFontDescription* font(const char* name) {
        for (const auto& [n, f] : fonts)
            if (n == name) return f.get();
        fonts.emplace_back(name, font_ptr(pango_font_description_from_string(name)));
        return fonts.back().second.get();
    }

    layout_ptr layout(const std::string& text, const char* font_name) {
        layout_ptr l(pango_layout_new(context.get()));
        pango_layout_set_font_description(l.get(), font(font_name));
        pango_layout_set_text(l.get(), text.data(), static_cast<int>(text.size()));
        return l;
    }

    // The text's width and height in points.
    std::pair<double, double> size(const std::string& text, const char* font_name) {
        const layout_ptr l = layout(text, font_name);
        int w = 0, h = 0;
        pango_layout_get_size(l.get(), &w, &h);
        return {w / double(PANGO_SCALE), h / double(PANGO_SCALE)};
    }

    // The text with its top left at x, y (align 0), its middle (0.5) or its right end (1).
    void show(const std::string& text, const char* font_name, double x, double y,
              double align = 0, sheet_colour colour = {0, 0, 0}) {
        const layout_ptr l = layout(text, font_name);
        int w = 0, h = 0;
        pango_layout_get_size(l.get(), &w, &h);
        cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
        cairo_move_to(cr, x - align * w / PANGO_SCALE, y);
        pango_cairo_show_layout(cr, l.get());
    }
};

// ---- the chart's spans ------------------------------------------------------------------------

// A number placed on a level above or below the axis.
struct placed_mark {
    std::size_t channel;  // index into the input's channels
    double x;
    int level;
};

struct span {
    std::vector<std::size_t> channels;
    long low = 0, high = 0;   // the frequencies the axis runs between
    std::vector<placed_mark> receive, transmit;
    int receive_levels = 1, transmit_levels = 1;

    double x_of(long frequency) const {
        return margin + content_width * double(frequency - low) / double(high - low);
    }
    double height() const {
        return caption_height + mark_base + receive_levels * label_height + mark_base +
               transmit_levels * label_height + scale_height + span_gap;
    }
    double axis_offset() const { return caption_height + mark_base + receive_levels * label_height; }
};

// Channels whose frequencies lie less than the gap apart, in one span each: each channel's
// receive and transmit frequencies stay on one axis.
std::vector<span> spans_of(const std::vector<sheet_channel>& channels) {
    std::vector<std::size_t> order(channels.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto lowest = [&](std::size_t i) { return std::min(channels[i].receive, channels[i].transmit); };
    const auto highest = [&](std::size_t i) { return std::max(channels[i].receive, channels[i].transmit); };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return lowest(a) < lowest(b); });
    std::vector<span> spans;
    for (const std::size_t i : order) {
        if (spans.empty() || lowest(i) - spans.back().high >= sheet_span_gap) {
            spans.emplace_back();
            spans.back().low = lowest(i);
            spans.back().high = highest(i);
        }
        spans.back().channels.push_back(i);
        spans.back().high = std::max(spans.back().high, highest(i));
    }
    // A little room at both ends, so no mark sits on the axis's end: at least 50 kHz a side,
    // the ends on whole 50 kHz.
    constexpr long end_step = 500;
    for (span& s : spans) {
        const long room = std::max<long>((s.high - s.low) / 20, end_step);
        s.low = (s.low - room) / end_step * end_step;
        s.high = (s.high + room + end_step - 1) / end_step * end_step;
    }
    return spans;
}

// Each mark's number on the first level where it does not touch the one before it; the
// number of levels used.
int place_numbers(writer& w, const std::vector<sheet_channel>& channels, const span& s,
                  bool transmit, std::vector<placed_mark>& marks) {
    for (const std::size_t i : s.channels)
        marks.push_back({i, s.x_of(transmit ? channels[i].transmit : channels[i].receive), 0});
    std::stable_sort(marks.begin(), marks.end(),
                     [](const placed_mark& a, const placed_mark& b) { return a.x < b.x; });
    const double width = w.size("000", chart_font).first;
    std::vector<double> level_end;
    for (placed_mark& m : marks) {
        const double left = m.x - width / 2;
        std::size_t level = 0;
        while (level < level_end.size() && level_end[level] + label_space > left) ++level;
        if (level == max_levels) {
            // Many channels on one frequency: the numbers overlap on the level that ends
            // first rather than make the span taller than a page.
            level = static_cast<std::size_t>(
                std::min_element(level_end.begin(), level_end.end()) - level_end.begin());
        } else if (level == level_end.size()) {
            level_end.push_back(0);
        }
        level_end[level] = m.x + width / 2;
        m.level = static_cast<int>(level);
    }
    return std::max<int>(1, static_cast<int>(level_end.size()));
}

// ---- the layout ---------------------------------------------------------------------------------

// One block of a page: the table's heading line, a table row, the chart's title, a span.
enum class block_kind { table_heading, table_row, chart_title, span };
struct block {
    block_kind kind;
    std::size_t index;  // the row's channel, the span
    double y;
};
struct page { std::vector<block> blocks; };

// The blocks on pages of the height (unbounded for one tall page): a page begins with the
// heading; a block that does not fit goes to the next page, and the table's heading line is
// repeated above the rows of each page. The bottom of the last block, in end.
std::vector<page> lay_out(const sheet_input& input, const std::vector<span>& spans,
                          double height, double& end) {
    std::vector<page> pages(1);
    double y = margin + heading_height;
    const double bottom = height - margin;
    const auto fits = [&](double h) { return y + h <= bottom || pages.back().blocks.empty(); };
    const auto next_page = [&] {
        pages.emplace_back();
        y = margin + heading_height;
    };
    bool table_heading_shown = false;
    for (std::size_t i = 0; i < input.channels.size(); ++i) {
        if (!fits(row_height * (table_heading_shown ? 1 : 2))) {
            next_page();
            table_heading_shown = false;
        }
        if (!table_heading_shown) {
            pages.back().blocks.push_back({block_kind::table_heading, 0, y});
            y += row_height * 1.5;
            table_heading_shown = true;
        }
        pages.back().blocks.push_back({block_kind::table_row, i, y});
        y += row_height;
    }
    y += row_height;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const double title = i == 0 ? chart_title_height : 0;  // kept with the first span
        if (!fits(title + spans[i].height())) next_page();
        if (i == 0) {
            pages.back().blocks.push_back({block_kind::chart_title, 0, y});
            y += title;
        }
        pages.back().blocks.push_back({block_kind::span, i, y});
        y += spans[i].height();
    }
    end = y;
    return pages;
}

// ---- drawing ------------------------------------------------------------------------------------

void set_colour(cairo_t* cr, sheet_colour c) { cairo_set_source_rgb(cr, c.red, c.green, c.blue); }

void line(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

std::string table_line(const sheet_channel& c) {
    char text[128];
    std::snprintf(text, sizeof text, "  %03d    %s  %s  %s  %s  %s", c.number,
                  c.receive_text.c_str(), c.transmit_text.c_str(), c.offset_text.c_str(),
                  c.tone_mode.c_str(), c.tone.c_str());
    return text;
}
constexpr const char* table_heading_line =
    "Channel  Receive   Transmit  Offset    Mode   Tone";

void draw_heading(writer& w, const sheet_input& input, std::size_t number, std::size_t pages) {
    w.show(valid_utf8(input.title), title_font, margin, margin);
    std::string facts = "Fingerprint " + input.fingerprint + "   " + input.date + "   " +
                        std::to_string(input.channels.size()) +
                        (input.channels.size() == 1 ? " channel" : " channels");
    w.show(facts, heading_font, margin, margin + 20);
    if (pages > 1)
        w.show("Page " + std::to_string(number + 1) + " of " + std::to_string(pages),
               heading_font, page_width - margin, margin + 20, 1);
    cairo_set_line_width(w.cr, 0.8);
    set_colour(w.cr, sheet_axis_colour);
    line(w.cr, margin, margin + heading_height - 10, page_width - margin,
         margin + heading_height - 10);
}

void draw_table_row(writer& w, const sheet_input& input, std::size_t i, double y) {
    const sheet_channel& c = input.channels[i];
    if (i % 2 == 1) {  // every other row shaded, so a line is easy to follow across
        cairo_set_source_rgb(w.cr, 0.93, 0.93, 0.93);
        cairo_rectangle(w.cr, margin, y - 0.5, content_width, row_height);
        cairo_fill(w.cr);
    }
    const std::string text = table_line(c);
    w.show(text, table_font, margin, y);
    if (c.outside)
        w.show("outside the allowed bands", table_font,
               margin + w.size(text + "  ", table_font).first, y, 0, sheet_outside_colour);
}

// A step of 1, 2 or 5 times a power of ten that gives the axis a few numbered ticks.
long scale_step(long range) {
    long step = 1;
    while (true) {
        for (const long m : {1L, 2L, 5L})
            if (range / (step * m) <= 6) return step * m;
        step *= 10;
    }
}

void draw_marks(writer& w, const sheet_input& input, double axis,
                const std::vector<placed_mark>& marks, bool transmit) {
    for (const placed_mark& m : marks) {
        const sheet_channel& c = input.channels[m.channel];
        const bool outside = transmit && c.outside;
        const sheet_colour colour =
            outside ? sheet_outside_colour : transmit ? sheet_transmit_colour : sheet_receive_colour;
        const double reach = mark_base + m.level * label_height;
        const double end = transmit ? axis + reach : axis - reach;
        cairo_set_line_width(w.cr, outside ? 1.4 : 0.8);
        if (outside) {
            const double dashes[] = {2.5, 1.5};
            cairo_set_dash(w.cr, dashes, 2, 0);
        }
        set_colour(w.cr, colour);
        line(w.cr, m.x, axis, m.x, end);
        cairo_set_dash(w.cr, nullptr, 0, 0);
    }
    // The numbers over the marks that pass them on the way to a further level.
    const auto [width, height] = w.size("000", chart_font);
    for (const placed_mark& m : marks) {
        const sheet_channel& c = input.channels[m.channel];
        const double reach = mark_base + m.level * label_height;
        const double top = transmit ? axis + reach : axis - reach - label_height + 0.5;
        cairo_set_source_rgb(w.cr, 1, 1, 1);
        cairo_rectangle(w.cr, m.x - width / 2, top + 0.5, width, height - 1);
        cairo_fill(w.cr);
        char number[8];
        std::snprintf(number, sizeof number, "%03d", c.number);
        w.show(number, chart_font, m.x, top, 0.5,
               transmit && c.outside ? sheet_outside_colour
               : transmit            ? sheet_transmit_colour
                                     : sheet_receive_colour);
    }
}

void draw_span(writer& w, const sheet_input& input, const span& s, double y) {
    w.show(row_frequency_text(s.low) + " - " + row_frequency_text(s.high) + " MHz", caption_font,
           margin, y);
    const double axis = y + s.axis_offset();
    const double top = axis - mark_base - s.receive_levels * label_height;
    const double bottom = axis + mark_base + s.transmit_levels * label_height;
    // The allowed bands behind everything, clipped to the axis.
    for (const band& b : input.bands.ranges) {
        const long low = std::max(b.low, s.low), high = std::min(b.high, s.high);
        if (low > high) continue;
        cairo_set_source_rgb(w.cr, 0.82, 0.94, 0.82);
        cairo_rectangle(w.cr, s.x_of(low), top, std::max(s.x_of(high) - s.x_of(low), 0.8),
                        bottom - top);
        cairo_fill(w.cr);
    }
    // The scale: light ticks across, their frequencies under the transmit numbers.
    const long step = scale_step(s.high - s.low);
    cairo_set_line_width(w.cr, 0.4);
    for (long f = (s.low + step - 1) / step * step; f <= s.high; f += step) {
        cairo_set_source_rgb(w.cr, 0.7, 0.7, 0.7);
        line(w.cr, s.x_of(f), top, s.x_of(f), bottom);
        w.show(row_frequency_text(f), chart_font, s.x_of(f), bottom + 2, 0.5, {0.4, 0.4, 0.4});
    }
    cairo_set_line_width(w.cr, 1);
    set_colour(w.cr, sheet_axis_colour);
    line(w.cr, margin, axis, margin + content_width, axis);
    draw_marks(w, input, axis, s.receive, false);
    draw_marks(w, input, axis, s.transmit, true);
}

void draw_chart_title(writer& w, const sheet_input& input, double y) {
    w.show("Band chart", title_font, margin, y);
    std::string key = "Receive above each axis, transmit below";
    if (input.bands.present)
        key += "; shaded: the allowed bands (" + input.bands.source +
               "); red, dashed: transmits outside them";
    else
        key += "; no allowed bands given";
    w.show(valid_utf8(key), chart_font, margin, y + 17);
}

void draw_page(writer& w, const sheet_input& input, const std::vector<span>& spans,
               const page& p, std::size_t number, std::size_t pages) {
    draw_heading(w, input, number, pages);
    for (const block& b : p.blocks) {
        switch (b.kind) {
            case block_kind::table_heading:
                w.show(table_heading_line, table_heading_font, margin, b.y);
                break;
            case block_kind::table_row: draw_table_row(w, input, b.index, b.y); break;
            case block_kind::chart_title: draw_chart_title(w, input, b.y); break;
            case block_kind::span: draw_span(w, input, spans[b.index], b.y); break;
        }
    }
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool failed(cairo_status_t status, std::string& error) {
    if (status == CAIRO_STATUS_SUCCESS) return false;
    error = cairo_status_to_string(status);
    return true;
}

}  // namespace

bool sheet_format_of(std::string_view name, sheet_format& format) {
    if (ends_with_ignoring_case(name, ".pdf")) format = sheet_format::pdf;
    else if (ends_with_ignoring_case(name, ".png")) format = sheet_format::png;
    else if (ends_with_ignoring_case(name, ".svg")) format = sheet_format::svg;
    else return false;
    return true;
}

std::vector<sheet_channel> sheet_channels(const std::array<channel_row, channel_count>& rows,
                                          const band_set& bands) {
    std::vector<sheet_channel> channels;
    for (int i = 0; i < channel_count; ++i) {
        const channel_row& row = rows[static_cast<std::size_t>(i)];
        const long transmit = transmit_frequency(row);
        if (!holds_channel(row) || transmit < 0) continue;
        char frequency[9] = {}, offset[9] = {};
        int frequency_select = 1, offset_select = 1, ctcss_select = 1, tone_select = 1;
        split_channel(row.data(), frequency, frequency_select, offset, offset_select,
                      ctcss_select, tone_select);
        if (!convert_frequency(frequency)) continue;
        sheet_channel c;
        c.number = i;
        c.receive = fmhz * 10000L + fkhz;
        c.transmit = transmit;
        c.receive_text = row_frequency_text(c.receive);
        c.transmit_text = row_frequency_text(transmit);
        c.offset_text = offset[0] == '\0' ? " 00.0000" : offset;
        c.tone_mode = column(row, 33, 5);
        c.tone = column(row, 41, 5);
        c.outside = bands.present && !transmits_inside(bands, transmit);
        channels.push_back(std::move(c));
    }
    return channels;
}

bool draw_sheet(const sheet_input& input, sheet_format format, std::string& bytes,
                std::string& error) {
    bytes.clear();
    // The numbers' levels are measured with the fonts, on a surface of no output.
    std::vector<span> spans = spans_of(input.channels);
    {
        const surface_ptr probe(cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr));
        const context_ptr cr(cairo_create(probe.get()));
        writer w(cr.get());
        for (span& s : spans) {
            s.receive_levels = place_numbers(w, input.channels, s, false, s.receive);
            s.transmit_levels = place_numbers(w, input.channels, s, true, s.transmit);
        }
    }
    double end = 0;
    const bool paged = format == sheet_format::pdf;
    const std::vector<page> pages =
        lay_out(input, spans, paged ? page_height : std::numeric_limits<double>::infinity(), end);
    const double height = paged ? page_height : std::ceil(end + margin);

    surface_ptr surface;
    switch (format) {
        case sheet_format::pdf:
            surface.reset(cairo_pdf_surface_create_for_stream(append_bytes, &bytes, page_width,
                                                              page_height));
            break;
        case sheet_format::svg:
            surface.reset(
                cairo_svg_surface_create_for_stream(append_bytes, &bytes, page_width, height));
            break;
        case sheet_format::png:
            surface.reset(cairo_image_surface_create(
                CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(page_width * png_scale)),
                static_cast<int>(std::ceil(height * png_scale))));
            break;
    }
    if (failed(cairo_surface_status(surface.get()), error)) return false;
    if (format == sheet_format::pdf) {
        const std::string title = valid_utf8(input.title);
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
    }
    {
        const context_ptr cr(cairo_create(surface.get()));
        if (format == sheet_format::png) {
            cairo_scale(cr.get(), png_scale, png_scale);
            cairo_set_source_rgb(cr.get(), 1, 1, 1);
            cairo_paint(cr.get());
        }
        writer w(cr.get());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            draw_page(w, input, spans, pages[i], i, pages.size());
            if (paged) cairo_show_page(cr.get());
        }
        if (failed(cairo_status(cr.get()), error)) return false;
    }
    if (format == sheet_format::png &&
        failed(cairo_surface_write_to_png_stream(surface.get(), append_bytes, &bytes), error))
        return false;
    cairo_surface_finish(surface.get());
    return !failed(cairo_surface_status(surface.get()), error);
}

}  // namespace axt
