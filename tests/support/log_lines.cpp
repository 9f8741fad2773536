/*
 * Computes and takes apart the chained lines of the programming log, so tests can build expected
 * lines and check written ones. Each line ends in a link that depends on the line before it, and
 * the digest for every link comes from sha256_16.
 */
#include "tests/support/log_lines.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace testing_support {

std::string sha256_16(const std::string& text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    std::string hex;
    // Eight bytes at two digits each give the 16 digits.
    for (unsigned int i = 0; i < 8; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

std::string link_after(const std::string& previous_link, const std::string& line) {
    // The line must end in its 16-digit link, which is cut off before hashing; the "v2:" before it
    // stays in.
    return sha256_16(previous_link + line.substr(0, line.size() - 16));
}

std::string link_of_line(const std::string& line) {
    // Without a tab, rfind gives npos and adding 1 wraps to 0, so the whole line is taken.
    const std::string chain = line.substr(line.rfind('\t') + 1);
    return chain.rfind("v2:", 0) == 0 ? chain.substr(3) : sha256_16(line);
}

std::string older_form_line(const std::vector<std::string>& ten_fields, const std::string& previous) {
    std::string line;
    for (const std::string& f : ten_fields) line += f + "\t";
    return line + sha256_16(previous);
}

std::string current_form_line(const std::vector<std::string>& ten_fields, const std::string& previous_link) {
    std::string body;
    for (const std::string& f : ten_fields) body += f + "\t";
    body += "v2:";
    // The marker is already in the body, so the digest covers it, matching link_after.
    return body + sha256_16(previous_link + body);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final line feed adds no empty line: "a\nb\n" gives two lines.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    // The rest after the last tab is a field even when empty, so an empty line has one field.
    fields.push_back(line.substr(start));
    return fields;
}

}  // namespace testing_support
