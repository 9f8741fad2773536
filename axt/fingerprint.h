// A plan's fingerprint: what tells one channel plan from another in the programming log, the
// printed sheet and on the command line, whatever form the plan came in.
#pragma once

#include <string>
#include <string_view>

#include "axt/plan.h"

namespace axt {

// The first 16 hex digits (lower case) of the SHA-256 of the plan as Save writes it as a
// channel file (CR LF line ends, the option lines included), by libcrypto (OpenSSL).
std::string plan_fingerprint(const channel_plan& plan);

// The first 16 hex digits (lower case) of the SHA-256 of the bytes.
std::string short_sha256(std::string_view bytes);

}  // namespace axt
