// A plan's fingerprint, by OpenSSL's SHA-256.
#include "axt/fingerprint.h"

#include <openssl/evp.h>

#include <array>
#include <cstdio>

#include "axt/file.h"
#include "platform/pc/pc.h"

namespace axt {

namespace {

constexpr std::size_t shown_digits = 16;

}  // namespace

std::string short_sha256(std::string_view bytes) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // EVP_Digest fails only when the library cannot allocate; the digits are then absent,
    // never made up.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        return {};
    std::string hex;
    for (unsigned int i = 0; i < length && hex.size() < shown_digits; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

std::string plan_fingerprint(const channel_plan& plan) {
    return short_sha256(dos_text_bytes(channel_file_text(plan)));
}

}  // namespace axt
