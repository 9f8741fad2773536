// The programming log as the tests read it: its lines, their fields and the chain's digest,
// computed here apart from the program's own code.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The first 16 hex digits of the SHA-256 of the text, by OpenSSL.
std::string sha256_16(const std::string& text);
// The text's lines without their line feeds.
std::vector<std::string> lines_of(const std::string& text);
// A line's tab-separated fields, as they stand.
std::vector<std::string> fields_of(const std::string& line);

}  // namespace testing_support
