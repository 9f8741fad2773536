// Port descriptions as the parser reads them through the table of back ends: each kind told by
// its prefix (a device path by its '/'), its parts read, and what is none of them refused.
#include <gtest/gtest.h>

#include <string>

#include "platform/link/link.h"
#include "platform/link/link_description.h"

namespace {

TEST(LinkDescription, KindsAreToldByPrefixPartsRead) {
    struct parse_case {
        const char* text;
        const char* kind;  // the back end's name; "LPT" for a printer port; "" refused
        const char* path;  // or, when refused, a part of the message
        unsigned speed_khz;
    };
    const parse_case cases[] = {
        {"ch341:", "ch341", "", 100},
        {"ch341:1-1", "ch341", "1-1", 100},
        {"ch341:3-2.4,speed=400", "ch341", "3-2.4", 400},
        {"ch341:,speed=20", "ch341", "", 20},
        {"ch341:12-1.3.2,speed=750", "ch341", "12-1.3.2", 750},
        {"ch341:1-", "", "is no USB path", 0},
        {"ch341:-1", "", "is no USB path", 0},
        {"ch341:1-1.", "", "is no USB path", 0},
        {"ch341:1-1..2", "", "is no USB path", 0},
        {"ch341:x-1", "", "is no USB path", 0},
        {"ch341:1", "", "is no USB path", 0},
        {"ch341:1-1,speed=100k", "", "speed=20, speed=100, speed=400, speed=750", 0},
        {"ch341:1-1,speed=", "", "speed=20, speed=100, speed=400, speed=750", 0},
        {"ch341:1-1,", "", "speed=20, speed=100, speed=400, speed=750", 0},
        {"i2c:3", "i2c", "/dev/i2c-3", 100},
        {"i2c:/dev/i2c-7", "i2c", "/dev/i2c-7", 100},
        {"sim:radio.bin,page=8", "sim", "radio.bin", 100},
        {"none", "none", "", 100},
        {"nonesuch", "", "is not a port", 0},
        {"/dev/parport1", "ppdev", "/dev/parport1", 100},
        {"dev/parport1", "ppdev", "dev/parport1", 100},
        {"lpt2", "LPT", "", 100},
        {"CH341:", "", "is not a port", 0},
    };
    for (const parse_case& c : cases) {
        SCOPED_TRACE(c.text);
        link_description d;
        std::string error;
        const bool read = link_parse_description(c.text, d, error);
        ASSERT_EQ(read, *c.kind != '\0') << error;
        if (!read) {
            EXPECT_NE(error.find(c.path), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(d.names_printer_port() ? std::string("LPT") : std::string(d.backend->name), c.kind);
        EXPECT_EQ(d.path, c.path);
        EXPECT_EQ(d.speed_khz, c.speed_khz);
    }
}

}  // namespace
