/*
 * Exits with the status cli::run returns; a failed allocation goes to pcua_assertfail.
 */
#include <new>

#include "cli/cli.h"
#include "platform/kit/kit.h"

int main(int argc, char** argv) {
    try {
        return cli::run(argc, argv);
    } catch (const std::bad_alloc&) {
        pcua_assertfail("PCUA", "AXT-CLI", __LINE__);
    }
}
