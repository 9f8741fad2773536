// The programming log as the tests read it: its lines, their fields and the chain's digest,
// computed here apart from the program's own code.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The first 16 hex digits of the SHA-256 of the text, by OpenSSL.
std::string sha256_16(const std::string& text);
// The link a line of the current form ("...\tv2:<link>") carries when it follows a line of
// link previous_link: the digest of previous_link and the line up to its link.
std::string link_after(const std::string& previous_link, const std::string& line);
// The link of a line as written: its own for the current form, its digest for the older.
std::string link_of_line(const std::string& line);
// A line as an older build writes it: the fields, then the digest of the line before.
std::string older_form_line(const std::vector<std::string>& ten_fields, const std::string& previous);
// A line of the current form: the fields, then "v2:" and its link after previous_link.
std::string current_form_line(const std::vector<std::string>& ten_fields, const std::string& previous_link);
// The text's lines without their line feeds.
std::vector<std::string> lines_of(const std::string& text);
// A line's tab-separated fields, as they stand.
std::vector<std::string> fields_of(const std::string& line);

}  // namespace testing_support
