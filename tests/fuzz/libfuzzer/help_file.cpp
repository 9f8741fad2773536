// Help files: any bytes parse, lay out and search without a crash or a link outside its page.
#include <cstdint>
#include <string_view>

#include "platform/kit/help_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    help_document doc = parse_help_text(text);
    for (const help_chapter& chapter : doc.chapters) {
        help_page page = lay_out_help_chapter(chapter, 72);
        for (const help_link& link : page.links) {
            if (link.line < 0 || link.line >= static_cast<int>(page.lines.size())) __builtin_trap();
            (void)parse_help_link(link.target);
        }
        (void)find_help_text(page, text.substr(0, 8));
    }
    (void)find_help_chapter(doc, text.substr(0, 12));
    return 0;
}
