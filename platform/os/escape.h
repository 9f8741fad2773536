// Text from a file as a message shows it: whatever the file holds, nothing in a message can
// move the cursor, clear the screen or end the line on the terminal it is printed to.
#pragma once

#include <string>
#include <string_view>

// The text with every control character written out: "\n", "\r", "\t" and "\\" for a line
// feed, carriage return, tab and backslash, and "\xNN" (two lower-case hex digits) for each
// byte of the other C0 controls, DEL, the C1 controls (U+0080..U+009F, "\xc2\x9b") and of
// anything that is not well-formed UTF-8. Printable ASCII and well-formed UTF-8 stay as they
// are, so a name in any script reads as it was written.
std::string escape_controls(std::string_view text);

// A field of a tab-separated line: its tabs, line feeds and backslashes written "\t", "\n" and
// "\\", so the line stays one line of whole fields; unescape_field undoes it (a backslash
// before anything else stays as it is).
std::string escape_field(std::string_view field);
std::string unescape_field(std::string_view field);
