/*
 * Reads help files, splits their text into chapters, and turns a chapter into display lines with
 * the positions of its links. Text loaded from disk goes through the parser into a document; a
 * chapter found there by name is laid out into a page, and text searches run on that page rather
 * than on the source. Link targets stay raw strings in the page until they are parsed, and the
 * parsed target then yields the paths to try. No state is kept between calls.
 */
#include "platform/kit/help_file.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/pc/pc.h"

namespace {

constexpr std::string_view chapter_directive = "@chapter";
constexpr std::string_view comment_directive = "@#";
constexpr std::string_view escaped_at = "@@";
constexpr int tab_stop = 8;

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Passing both end iterators makes names of different lengths unequal. The casts are needed
// because toupper is undefined for negative values, which characters above 127 become where char
// is signed.
bool same_letters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
               std::toupper(static_cast<unsigned char>(y));
    });
}

// "@chapter" followed by a blank or the end of the line; "@chapters" is plain text.
bool is_chapter_line(std::string_view line) {
    if (!line.starts_with(chapter_directive)) return false;
    // The size test comes first so that the index after the directive stays in range.
    return line.size() == chapter_directive.size() || line[chapter_directive.size()] == ' ' ||
           line[chapter_directive.size()] == '\t';
}

// Expects a line that is_chapter_line accepted. "@chapter KEYS The Keys" gives the name "KEYS" and
// the title "The Keys"; with no title the name serves as both.
help_chapter start_chapter(std::string_view line) {
    std::string_view rest = trim(line.substr(chapter_directive.size()));
    const std::size_t end = rest.find_first_of(" \t");
    help_chapter chapter;
    chapter.name = std::string(rest.substr(0, end));
    chapter.title = end == std::string_view::npos ? chapter.name
                                                  : std::string(trim(rest.substr(end)));
    return chapter;
}

// Runs once a chapter is complete, since only then is it known which blank lines are trailing;
// those between text lines stay.
void drop_trailing_blank_lines(help_chapter& chapter) {
    while (!chapter.lines.empty() && trim(chapter.lines.back()).empty())
        chapter.lines.pop_back();
}

// One shown line being built: characters placed at columns, cut at the width.
struct line_builder {
    int width;
    std::string text;

    void put(char c) {
        if (c == '\t') {
            // A tab gives at least one space: from column 3 it fills to 8, from 8 to 16. The width
            // test ends the loop on a full line, whose length may never reach a multiple of 8.
            do {
                put(' ');
            } while (static_cast<int>(text.size()) % tab_stop != 0 &&
                     static_cast<int>(text.size()) < width);
            return;
        }
        if (static_cast<int>(text.size()) < width) text += c;
    }
    int column() const { return static_cast<int>(text.size()); }
};

// A link at pos ("{TARGET|shown}"): its target and shown text, and the length of its markup.
struct link_markup {
    std::string_view target, shown;
    std::size_t length;
};
std::optional<link_markup> read_link(std::string_view line, std::size_t pos) {
    const std::size_t bar = line.find('|', pos + 1);
    const std::size_t close = line.find('}', pos + 1);
    // A "}" ahead of the bar, as in "{a}|b", means the brace opened no link.
    if (bar == std::string_view::npos || close == std::string_view::npos || close < bar)
        return std::nullopt;
    const std::string_view target = trim(line.substr(pos + 1, bar - pos - 1));
    const std::string_view shown = line.substr(bar + 1, close - bar - 1);
    // In "{see {KEYS|keys}" the first brace would take "see {KEYS" as its target. Rejecting it
    // lets the scan move on and find the real link at the second brace.
    if (target.empty() || shown.empty() || target.find('{') != std::string_view::npos)
        return std::nullopt;
    return link_markup{target, shown, close - pos + 1};
}

}  // namespace

help_target parse_help_link(std::string_view link) {
    help_target target;
    std::string_view head = link;
    // The search text is split off first, so a "^" in it is not taken for a file separator:
    // "EDIT%Ctrl^K" is chapter "EDIT" with text "Ctrl^K". It is not trimmed, as blanks count in
    // the search.
    if (const std::size_t percent = link.find('%'); percent != std::string_view::npos) {
        target.text = std::string(link.substr(percent + 1));
        head = link.substr(0, percent);
    }
    if (const std::size_t caret = head.find('^'); caret != std::string_view::npos) {
        target.has_file = true;
        target.file = std::string(trim(head.substr(0, caret)));
        head = head.substr(caret + 1);
    }
    head = trim(head);
    target.chapter = head.empty() ? "*" : std::string(head);
    return target;
}

help_document parse_help_text(std::string_view text) {
    help_document doc;
    help_chapter* current = nullptr;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        if (is_chapter_line(line)) {
            if (current) drop_trailing_blank_lines(*current);
            doc.chapters.push_back(start_chapter(line));
            // Taken anew after each push_back, because a growing vector moves its chapters and
            // leaves the old pointer dangling.
            current = &doc.chapters.back();
        } else if (line.starts_with(comment_directive)) {
            continue;
        } else if (current) {
            // Runs after the directive tests, so "@@chapter" is stored as the text "@chapter" and
            // starts no chapter.
            if (line.starts_with(escaped_at)) line.remove_prefix(1);
            current->lines.emplace_back(line);
        }
    }
    if (current) drop_trailing_blank_lines(*current);
    return doc;
}

// The pointer refers into doc and holds only while doc lives and its chapters are unchanged.
const help_chapter* find_help_chapter(const help_document& doc, std::string_view name) {
    for (const help_chapter& chapter : doc.chapters)
        if (same_letters(chapter.name, name)) return &chapter;
    return nullptr;
}

help_page lay_out_help_chapter(const help_chapter& chapter, int width) {
    help_page page;
    for (const std::string& source : chapter.lines) {
        const std::string_view line = source;
        line_builder shown{width, {}};
        // Each source line yields exactly one shown line, so the count so far is this line's
        // index.
        const int line_number = static_cast<int>(page.lines.size());
        for (std::size_t pos = 0; pos < line.size();) {
            if (line[pos] != '{') {
                shown.put(line[pos++]);
                continue;
            }
            if (pos + 1 < line.size() && line[pos + 1] == '{') {
                shown.put('{');
                pos += 2;
                continue;
            }
            const auto link = read_link(line, pos);
            if (!link) {
                shown.put(line[pos++]);
                continue;
            }
            const int start = shown.column();
            for (char c : link->shown) shown.put(c);
            // A link beyond the right edge adds no columns and is not recorded. One cut by the
            // edge keeps its visible part: at width 72, five characters from column 70 give length
            // 2.
            if (shown.column() > start)
                page.links.push_back(
                    {line_number, start, shown.column() - start, std::string(link->target)});
            pos += link->length;
        }
        page.lines.push_back(std::move(shown.text));
    }
    return page;
}

std::optional<help_mark> find_help_text(const help_page& page, std::string_view text) {
    // An empty string would otherwise match at the start of the first line.
    if (text.empty()) return std::nullopt;
    for (std::size_t i = 0; i < page.lines.size(); ++i) {
        const std::size_t col = page.lines[i].find(text);
        if (col != std::string::npos)
            return help_mark{static_cast<int>(i), static_cast<int>(col),
                             static_cast<int>(text.size())};
    }
    return std::nullopt;
}

help_load load_help_document(const std::string& path, help_document& doc) {
    dos_text_reader reader;
    if (path.empty() || dos_is_directory(path) || !reader.open(path)) return help_load::missing;
    std::string text;
    std::array<char, 16384> chunk{};
    for (;;) {
        const int got = reader.read(chunk.data(), static_cast<int>(chunk.size()));
        if (got <= 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(got));
        // Checked after each chunk, so the text never exceeds the limit by more than one chunk. On
        // failure doc is left untouched.
        if (text.size() > help_file_limit) return help_load::too_large;
    }
    doc = parse_help_text(text);
    return help_load::ok;
}

// The list is never empty, which document_for relies on when it names the first candidate in its
// message.
std::vector<std::string> help_link_paths(const help_target& target,
                                         const std::string& current_path,
                                         const std::string& program_help) {
    if (!target.has_file) return {current_path};
    if (target.file.empty()) return {program_help};

    const std::size_t slash = program_help.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string{} : program_help.substr(0, slash + 1);
    const std::string& name = target.file;
    const std::string path = name.starts_with('/') ? name : folder + name;
    std::vector<std::string> paths{path};

    const std::string base = program_help.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::size_t dot = base.rfind('.');
    // Only the last path component is checked for a dot, so a dotted folder does not count as an
    // extension. With program help "/app/MAIN.HLP", "KEYS" gives "/app/KEYS", then
    // "/app/KEYS.HLP".
    const std::size_t name_start = name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1;
    if (dot != std::string::npos && name.find('.', name_start) == std::string::npos)
        paths.push_back(path + base.substr(dot));
    return paths;
}
