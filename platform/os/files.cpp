#include "platform/os/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

bool write_fully(int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool read_fully(int fd, std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

unique_fd open_regular_file(const std::string& path, int flags, struct stat& st) {
    st = {};
    unique_fd fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return fd;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
    const int status = ::fcntl(fd.get(), F_GETFL);
    if (status >= 0) ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

std::string not_regular_file_reason(mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a folder"
                       : S_ISFIFO(mode) ? "a FIFO"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    return std::string(kind) + ", not a regular file";
}

bool follow_links(std::string& path) {
    // As many as the system itself follows before it gives up with ELOOP.
    constexpr int most_links = 40;
    std::string at = path;
    for (int followed = 0; followed <= most_links; ++followed) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            path = at;
            return true;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
        if (n < 0) return false;
        if (static_cast<std::size_t>(n) >= target.size()) {
            errno = ENAMETOOLONG;
            return false;
        }
        target.resize(static_cast<std::size_t>(n));
        at = target.starts_with('/') ? target : folder_of(at) + target;
    }
    errno = ELOOP;
    return false;
}

std::string temporary_folder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

// Every missing folder of the path made 0700; false with errno when a part cannot be made or
// the path is no folder at the end.
bool make_missing_folders(const std::string& path) {
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/') continue;
        const std::string part = path.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
}

// One folder of the program's own, made or checked and closed to others; false with the
// reason in `error`. The checks and the change of mode go through one descriptor, so they
// apply to the same folder even when its name is moved meanwhile.
bool make_own_part(const std::string& path, std::string& error) {
    const bool made = ::mkdir(path.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    const unique_fd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!folder.valid() || ::fstat(folder.get(), &st) != 0) {
        error = path + ": " + (errno == ENOTDIR ? "not a folder" : std::strerror(errno));
        return false;
    }
    if (st.st_uid != ::geteuid()) {
        error = path + ": owned by another user (uid " + std::to_string(st.st_uid) + ")";
        return false;
    }
    // A folder just made gets 0700 whatever the umask left of it.
    const bool open_to_others = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if ((made && (st.st_mode & 07777) != 0700) || open_to_others) {
        if (::fchmod(folder.get(), 0700) != 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

}  // namespace

std::string make_own_folder(const std::string& base, std::string_view below, std::string& error) {
    if (!make_missing_folders(base)) {
        error = base + ": " + (errno == ENOTDIR ? "not a folder" : std::strerror(errno));
        return {};
    }
    std::string path = base;
    while (!below.empty()) {
        const std::size_t slash = below.find('/');
        const std::string_view part = below.substr(0, slash);
        below = slash == std::string_view::npos ? std::string_view() : below.substr(slash + 1);
        if (part.empty()) continue;
        path += "/";
        path += part;
        if (!make_own_part(path, error)) return {};
    }
    return path;
}

mode_t new_file_mode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

unique_fd make_unique_file(const std::string& pattern, std::string& path) {
    std::string name = pattern;
    unique_fd fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.valid()) path = name;
    return fd;
}

namespace {

// Named after the process that writes them, so that a later writer can tell those whose
// writer is gone.
constexpr std::string_view temp_prefix = ".axt-save-";

std::string temp_pattern(const std::string& folder) {
    return folder + std::string(temp_prefix) + std::to_string(::getpid()) + "-XXXXXX";
}

// The writer's process of a temporary file's name; 0 when the name is none of ours.
pid_t writer_of(std::string_view name) {
    if (!name.starts_with(temp_prefix)) return 0;
    name.remove_prefix(temp_prefix.size());
    pid_t pid = 0;
    std::size_t i = 0;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 10000000; ++i)
        pid = pid * 10 + (name[i] - '0');
    return i > 0 && i < name.size() && name[i] == '-' ? pid : 0;
}

// A stale temporary file: ours, its writer gone (no such process, and no lock on it, which
// a writer in another process namespace still holds).
void remove_if_stale(const std::string& path, pid_t writer) {
    if (writer <= 0 || ::kill(writer, 0) == 0 || errno != ESRCH) return;
    const unique_fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
}

}  // namespace

void remove_stale_temporaries(const std::string& folder) {
    const dir_handle dir(folder.empty() ? "." : folder);
    if (!dir.get()) return;
    std::vector<std::string> ours;
    while (dirent* entry = ::readdir(dir.get()))
        if (writer_of(entry->d_name) > 0) ours.emplace_back(entry->d_name);
    for (const std::string& name : ours) remove_if_stale(folder + name, writer_of(name));
}

bool temporary_file::create_beside(const std::string& name) {
    remove();
    const std::string folder = folder_of(name);
    remove_stale_temporaries(folder);
    fd_ = make_unique_file(temp_pattern(folder), path_);
    // The lock lasts as long as the file is open, and tells other processes' clean-up that
    // its writer is alive.
    if (fd_.valid()) ::flock(fd_.get(), LOCK_EX);
    return fd_.valid();
}

bool temporary_file::write_durably(std::string_view bytes) {
    return write_fully(fd_.get(), bytes) && ::fsync(fd_.get()) == 0;
}

bool temporary_file::write_durably(const std::vector<std::uint8_t>& bytes) {
    return write_fully(fd_.get(), bytes) && ::fsync(fd_.get()) == 0;
}

bool temporary_file::rename_to(const std::string& name) {
    if (path_.empty() || ::rename(path_.c_str(), name.c_str()) != 0) return false;
    path_.clear();
    return true;
}

bool temporary_file::link_to(const std::string& name) {
    return !path_.empty() && ::link(path_.c_str(), name.c_str()) == 0;
}

void temporary_file::remove() {
    // Removed while still locked, so that no clean-up ever meets it unlocked.
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
    fd_.reset();
}
