// Files of other programs: whatever a CHIRP CSV file, a raw image or an Intel HEX file holds,
// reading it ends with faults or with a table, and a table read from one goes out and comes
// back unchanged: the CSV export reads back as the same rows, an image written from the
// table reads back as the same table.
#include <cstdint>
#include <string>
#include <string_view>

#include "axt/chirp.h"
#include "axt/image.h"
#include "axt/plan.h"
#include "platform/link/radio_image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::string_view names[] = {"PLAN.CSV", "RADIO.BIN", "RADIO.HEX"};
    const std::string_view name = names[data[0] % 3];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    axt::channel_plan plan = axt::blank_plan();
    const axt::plan_kind kind =
        name == "PLAN.CSV" ? axt::plan_kind::chirp_csv : axt::plan_kind::radio_image;
    if (axt::import_plan(kind, name, bytes, plan).refused()) return 0;

    axt::channel_plan back = axt::blank_plan();
    const axt::plan_reading exported = axt::read_chirp_csv(axt::chirp_csv(plan), back);
    if (exported.refused() || !exported.notices.empty() || back.rows != plan.rows)
        __builtin_trap();
    if (name != "PLAN.CSV") {
        axt::radio_image image = factory_radio_image();
        std::string error;
        axt::channel_plan again;
        if (!axt::encode_image(plan, image, error) || !axt::decode_image(image, again, error) ||
            again.rows != plan.rows || again.lcd_display != plan.lcd_display ||
            again.write_protect != plan.write_protect)
            __builtin_trap();
    }
    return 0;
}
