// Files at the level of the system: the whole of a buffer written or read, regular files
// opened without waiting on a FIFO, folders listed, and new files that take their names only
// once they are whole. Every writer of a new file in the program goes through these.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/unique_fd.h"

// Writes every byte, again after a signal interrupted the write; false at the first error
// (errno set) or when nothing more goes in. Async-signal-safe: only write() is called.
bool write_fully(int fd, const void* data, std::size_t size);
inline bool write_fully(int fd, std::string_view bytes) {
    return write_fully(fd, bytes.data(), bytes.size());
}
inline bool write_fully(int fd, const std::vector<std::uint8_t>& bytes) {
    return write_fully(fd, bytes.data(), bytes.size());
}

// Reads bytes.size() bytes from the start of the file, again after a signal interrupted a
// read; false at an error or an early end.
bool read_fully(int fd, std::vector<std::uint8_t>& bytes);

// Opens a regular file with the flags (O_RDONLY, O_RDWR, O_NOFOLLOW, ...), closed on exec,
// never waiting on a FIFO or device on the way, and leaves it in blocking mode; st is what
// fstat told. Not valid when the open failed (errno set, st zero) or the file is no regular
// file (st.st_mode tells what it is).
unique_fd open_regular_file(const std::string& path, int flags, struct stat& st);

// A folder open for reading its entries; get() is null when it could not be opened.
class dir_handle {
public:
    explicit dir_handle(const std::string& path) : dir_(::opendir(path.c_str())) {}
    dir_handle(const dir_handle&) = delete;
    dir_handle& operator=(const dir_handle&) = delete;
    ~dir_handle() {
        if (dir_) ::closedir(dir_);
    }
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

// Why a file of this mode is no regular file to write: "a FIFO, not a regular file", ...
std::string not_regular_file_reason(mode_t mode);

// Follows the links of the path's last part, each in turn (a relative one from the link's
// own folder), to the file they lead to or to the name of one not made yet; false with errno
// ELOOP after too many. The path stays as it was when it is no link.
bool follow_links(std::string& path);

// The folder for temporary files: $TMPDIR when it is set and not empty, else /tmp.
std::string temporary_folder();

// The folder part of a path with its closing slash ("dir/" of "dir/file"); empty for a
// name in the current folder.
std::string folder_of(const std::string& path);

// The program's own folder `below` (for example "axt/backups") inside the user's base folder
// `base` (for example $XDG_DATA_HOME). A missing base is made 0700, as base folders are, and
// is otherwise left as it is: it is the user's, not the program's. Each folder from the first
// part of `below` down is made 0700 where it is missing; where it exists it must be a folder
// of this user, and it is made 0700 when group or others may write it, so that no one else can
// put files there or take them away. The folder's path, or empty with `error` naming the
// folder that is refused and why.
std::string make_own_folder(const std::string& base, std::string_view below, std::string& error);

// The mode a new file gets from open(..., 0666) under the process's umask.
mode_t new_file_mode();

// A new file of a unique name made from a pattern ending in XXXXXX (mode 0600, closed on
// exec); the descriptor, not valid with errno when none could be made, and its path.
unique_fd make_unique_file(const std::string& pattern, std::string& path);

// A new file written under a temporary name in the folder where it is to take its own, so
// that no one ever sees it half written.
//
// The name, ".axt-save-PID-XXXXXX", tells the process that writes it, and that process holds
// a lock on the file for as long as it holds it open (a writer in another process namespace
// is known by the lock alone). Should the writer die first, the next temporary file made in
// that folder removes it: only a file of this user, whose writer has ended and that no one
// holds locked.
class temporary_file {
public:
    temporary_file() = default;
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;
    ~temporary_file() { remove(); }  // a file that took no name is removed

    // Removes the stale temporary files of the folder that holds (or will hold) the file
    // `name`, then makes a new, empty one there (mode 0600); false with errno when the
    // folder takes no new file.
    bool create_beside(const std::string& name);
    bool is_open() const { return fd_.valid(); }
    bool exists() const { return !path_.empty(); }
    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }

    // Writes the bytes and flushes the file to the disk.
    bool write_durably(std::string_view bytes);
    bool write_durably(const std::vector<std::uint8_t>& bytes);

    // Gives the file the name, replacing a file of that name; the descriptor stays open.
    bool rename_to(const std::string& name);
    // Gives the file the name as well where no file has that name yet (else false with
    // errno EEXIST); the temporary name still goes when this goes.
    bool link_to(const std::string& name);
    // The descriptor, kept open by the caller after the file took its name.
    unique_fd release_fd() { return std::move(fd_); }
    // Removes the file unless it took its name, and closes it.
    void remove();

private:
    unique_fd fd_;
    std::string path_;  // empty once the file took its name
};

// Removes the temporary files that writers which have ended left in the folder (as
// folder_of gives it), as making a temporary_file there does.
void remove_stale_temporaries(const std::string& folder);
