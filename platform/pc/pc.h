// BIOS and DOS services of the PC the program was written for, on Linux.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/unique_fd.h"

// ---- BIOS: keyboard and cursor --------------------------------------------------------
std::uint16_t bios_read_key();      // interrupt 16h function 10h: waits for a key word
bool bios_key_waiting();            // keyboard poll
std::uint16_t bios_cursor_shape();  // interrupt 10h function 03h: start line high, end low
void bios_set_cursor_shape(std::uint16_t shape);
void bios_set_cursor_pos(int row, int col);
int bios_cursor_row();
int bios_cursor_col();

// ---- BIOS: printer ports --------------------------------------------------------------
// What each of the printer ports LPT1..LPT3 is: a port description (platform/link) bound to
// it, with where the description came from, which messages give ("AXT_LPT1", "--port").
// Until bound, port n is its own ppdev device /dev/parport<n-1>. A bound port is opened at
// the first bios_lpt_base of a radio command and closed by release_printer_ports; a port
// that failed to open is tried again at the next bios_lpt_base, so a device plugged in
// later is found.
//
// Port n is what description says, messages naming it by name (by "LPTn" when empty).
void bind_printer_port(int n, std::string_view source, std::string_view description,
                       std::string_view name = {});
// From now on, a simulated radio bound to port n whose image is missing is no radio rather
// than a new one (its "existing" option), as when a radio has been taken out of the adapter.
// Other kinds of port are left as they are.
void printer_port_missing_image_is_no_radio(int n);
// Binds each port to what AXT_LPT1..AXT_LPT3 say (unset or empty: its own ppdev device): the
// one place the variables are read.
void bind_printer_ports_from_environment();
// The BIOS table of printer-port base addresses (0040:0008, 000A, 000C): 0x378, 0x278 and
// 0x3BC for the ports that exist (their link is open), 0 for the others. n is 1..3.
std::uint16_t bios_lpt_base(int n);
// The open link of the port at a base address of the table; nullptr for any other address.
class link_port;
link_port* bios_lpt_link(std::uint16_t base);
// Closes every open port (the bindings stay); the next bios_lpt_base opens afresh.
void release_printer_ports();
// The operator's name of port n, for messages: "LPT1".."LPT3", or the name it was bound
// under (axt-cli's --port).
std::string lpt_name(int n);
// What messages call port n: "Printer Port LPT1", or "Port i2c:3" when it is bound under a name
// that is no printer port's (axt-cli's --port), so a port is never called a printer port when
// it is not one.
std::string lpt_title(int n);
// The description bound to port n (1..3): what the port is.
std::string lpt_description(int n);
// Why port n (1..3) is missing from the table, for the operator; empty when it is not.
std::string lpt_missing_reason(int n);
// Whether port n's description is one that may be opened: false with the message naming
// its source and the bad part.
bool lpt_description_usable(int n, std::string& error);
// Port n's description made definite ("ch341:" resolved to the adapter attached); false with
// the message, as lpt_description_usable.
bool lpt_resolve(int n, std::string& resolved, std::string& error);

// ---- DOS: time ------------------------------------------------------------------------
// Millisecond wait on the monotonic clock to an absolute deadline (a signal never shortens
// it); virtual under AXT_TEST_CLOCK=1.
void dos_delay_ms(unsigned ms);
void dos_delay_us(unsigned us);
// Microseconds on the same clock, for bounding a wait that polls.
std::uint64_t dos_now_us();

// ---- DOS: text files ------------------------------------------------------------------
// Why a file was not read, for the operator: the system's reason ("No such file or
// directory", "Permission denied"), "not a regular file", or, for a file larger than any
// file the readers take, too_large with the reason "too large (N bytes; the limit is M)".
struct dos_read_fault {
    bool too_large = false;
    std::string reason;
};
// The bytes of a plain file as they are (the name looked up as DOS does); false when it
// cannot be opened or read, with why in fault.
bool dos_read_bytes(const std::string& name, std::string& bytes, dos_read_fault& fault);
bool dos_read_bytes(const std::string& name, std::string& bytes);
// The same for a file of exactly that path, in both programs (the bands file).
bool dos_read_bytes_exactly(const std::string& path, std::string& bytes, dos_read_fault& fault);
// What tells one version of a file from another: where it lives, its size and the time it
// was last written. A file another program saved since has a different one.
struct dos_file_identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_s = 0;
    std::int64_t modified_ns = 0;
    bool operator==(const dos_file_identity&) const = default;
};
// The identity of the file a name denotes (looked up as dos_resolve does, a link followed);
// none when there is no such file.
std::optional<dos_file_identity> dos_identity(const std::string& name);

// A text file read as DOS reads it: every CR dropped, a Ctrl-Z byte ends the file.
class dos_text_reader {
public:
    // Opens the file (names looked up without regard to case); false when it cannot, and
    // fault() says why.
    bool open(const std::string& name);
    const dos_read_fault& fault() const { return fault_; }
    bool is_open() const { return opened_; }
    // fgets: up to size - 1 characters, ending after a line feed where one comes sooner;
    // NUL-terminated. False at the end of the file.
    bool gets(char* buf, int size);
    // Raw read of up to size bytes (after CR removal); returns the count.
    int read(char* buf, int size);
    void close() { opened_ = false; data_.clear(); pos_ = 0; }
    // The identity of the file as it was read.
    std::optional<dos_file_identity> identity() const { return identity_; }

private:
    std::optional<dos_file_identity> identity_;
    dos_read_fault fault_;
    std::string data_;
    std::size_t pos_ = 0;
    bool opened_ = false;
};

// Text as DOS writes it: every "\n" becomes CR LF.
std::string dos_text_bytes(std::string_view text);

// A text file written as DOS writes it (dos_text_bytes). The previous file survives
// any failure, and a saved file keeps what made it the user's file:
// - Normally the bytes go to a temporary file in the same folder, given the old file's mode,
//   owner and group, which commit() flushes and renames over the target.
// - Where a rename would lose something (the old file has other hard links, or an owner or
//   group the program cannot give a new file, or its folder cannot be written) the file is
//   rewritten in place: commit() first keeps a complete copy of the old contents beside it
//   (or in the temporary folder), then truncates and writes the file, flushes it, and removes
//   the copy only after success (after a failure it writes the old contents back).
// Only a regular file is ever replaced: a folder, FIFO, device or socket of the name is
// refused at open(), and so is a file the user may not write although its folder would let a
// rename replace it. A link is followed and kept: the file it leads to is written (made, when
// there is none yet). The temporary file is a temporary_file of platform/os/files.h, so those
// that a killed save left in the folder are removed when the next save there opens.
class dos_text_writer {
public:
    dos_text_writer() = default;
    dos_text_writer(const dos_text_writer&) = delete;
    dos_text_writer& operator=(const dos_text_writer&) = delete;
    ~dos_text_writer();  // an uncommitted file is removed
    bool open(const std::string& name);
    void write(std::string_view text);
    // The bytes as they are, for a file that is not text (a radio image, CR LF already in).
    void write_bytes(std::string_view bytes);
    // Writes and flushes it all; false (and the previous file as it was) on any error.
    bool commit();
    // The identity of the file as commit() left it; none before a successful commit.
    std::optional<dos_file_identity> identity() const { return identity_; }
    // Why open() or commit() failed, as the system said it ("Permission denied", "a FIFO,
    // not a regular file"); empty while neither has.
    const std::string& failure() const { return failure_; }

private:
    bool refuse(std::string reason);  // false, the reason kept
    bool refuse_with_errno();
    bool open_temporary(bool replacing, unsigned owner, unsigned group, unsigned mode);
    bool open_in_place();
    bool commit_by_rename();
    bool commit_in_place();
    void flush_chunk();
    void discard();

    int fd() const { return in_place_ ? in_place_fd_.get() : temp_.fd(); }

    std::string target_;
    temporary_file temp_;
    unique_fd in_place_fd_;
    bool in_place_ = false;
    bool failed_ = false;
    std::string pending_;
    std::optional<dos_file_identity> identity_;
    std::string failure_;
};

// ---- DOS: names and directories -------------------------------------------------------
// The existing path a name denotes, looked up without regard to case component by
// component (exact match first); a name that matches nothing comes back as given.
std::string dos_look_up(const std::string& name);
// From now on every name is taken exactly as given (axt-cli, a Linux command): dos_resolve,
// and so every reader and writer here, looks nothing up. axt keeps the look-up for the
// upper-cased names of its screens; a program's own fixed files that are found the DOS way
// (AXT.CFG) ask dos_look_up themselves.
void dos_take_names_exactly();
// The name a file is opened under: dos_look_up's, or the name as given once names are taken
// exactly.
std::string dos_resolve(const std::string& name);
// For a name that does not exist: the path of an existing file or folder that differs from
// it only in case, at the first part of the name that is missing ("club.TXT" for
// "club.txt"); empty when there is none.
std::string dos_case_twin(const std::string& name);
bool dos_exists(const std::string& name);
bool dos_is_directory(const std::string& name);

struct dos_dir_entry {
    std::string name;
    bool is_directory;
};
// Find-first/find-next over a folder: entries whose names match the DOS pattern
// ("*.*" matches every name), sorted by name.
std::vector<dos_dir_entry> dos_find(const std::string& folder, const std::string& pattern);
bool dos_match(std::string_view pattern, std::string_view name);
std::string dos_getcwd();
bool dos_chdir(const std::string& folder);

// ---- DOS: programs --------------------------------------------------------------------
// The folder of the running executable, ending in "/".
std::string dos_program_dir();
// Runs a program by its full path, without a shell, with standard output in outfile;
// returns when it has ended (its exit status, or -1 when it could not be started). The output
// goes to a new file that then takes the name, so a link of that name is never written through.
int dos_run_to_file(const std::string& program, const std::string& outfile);
