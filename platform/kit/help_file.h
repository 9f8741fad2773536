// Help files: named chapters of code page 437 text with links between them.
//
// The format (the help-on-help file HYPE explains it to authors as well):
//   @chapter NAME Title shown in the window     starts the chapter NAME
//   @# anything                                 a comment line, never shown
//   @@text                                      a text line that begins with "@"
//   {TARGET|shown text}                         a link; TARGET is [FILE^]CHAPTER[%TEXT]
//   {{                                          a "{" that starts no link
// Lines before the first chapter are ignored; CR before LF is dropped; a tab advances to the
// next multiple of 8 columns. Anything that is not a well-formed link is shown as it stands.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a link names. has_file is false for "CHAPTER" (the current file); "^CHAPTER" names
// the program's help file (has_file with an empty file).
struct help_target {
    bool has_file = false;
    std::string file;
    std::string chapter;  // "*" when the link names none
    std::string text;     // a text to find in the chapter; empty for none
};
help_target parse_help_link(std::string_view link);

struct help_chapter {
    std::string name;
    std::string title;
    std::vector<std::string> lines;  // as in the file, markup included
};
struct help_document {
    std::vector<help_chapter> chapters;
};
help_document parse_help_text(std::string_view text);
// Chapter names compare without regard to case; the first of equal names wins.
const help_chapter* find_help_chapter(const help_document& doc, std::string_view name);

// A chapter laid out for a window `width` columns wide: the lines as shown (markup removed,
// tabs expanded, cut at the width) and the links on them.
struct help_link {
    int line = 0, col = 0, length = 0;
    std::string target;
};
struct help_page {
    std::vector<std::string> lines;
    std::vector<help_link> links;
};
help_page lay_out_help_chapter(const help_chapter& chapter, int width);

struct help_mark {
    int line = 0, col = 0, length = 0;
};
// The first place where text occurs in the shown lines.
std::optional<help_mark> find_help_text(const help_page& page, std::string_view text);

// Help files larger than this are refused rather than read into memory.
constexpr std::size_t help_file_limit = 1 << 20;

enum class help_load { ok, missing, too_large };
help_load load_help_document(const std::string& path, help_document& doc);

// The files a link's target may stand for, to be tried in order: the current file for a
// chapter alone, the program's help file for "^CHAPTER", else the named file in the folder of
// the program's help file (a name without an extension tries that file's extension too).
std::vector<std::string> help_link_paths(const help_target& target,
                                         const std::string& current_path,
                                         const std::string& program_help);
