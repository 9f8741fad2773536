// DOS text files and file names on Linux.
//
// DOS reads text files with CR dropped and Ctrl-Z ending them, writes CR LF, and treats file
// names without regard to case. The program upper-cases the names it holds, so every look-up
// goes through dos_resolve, which finds the existing file whatever the case on disk.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/pc.h"

namespace {

constexpr char ctrl_z = 0x1A;
// A channel file is a few kilobytes; anything far larger is no text file of ours, and reading
// it whole would only exhaust memory.
constexpr std::size_t max_text_file = 16u << 20;
constexpr std::size_t write_chunk = 4096;

class unique_fd {
public:
    explicit unique_fd(int fd) : fd_(fd) {}
    unique_fd(const unique_fd&) = delete;
    unique_fd& operator=(const unique_fd&) = delete;
    ~unique_fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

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

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
    return true;
}

bool path_exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// The entry of folder whose name equals component without regard to case; empty when none.
std::string find_in_folder(const std::string& folder, const std::string& component) {
    dir_handle dir(folder.empty() ? "." : folder);
    if (!dir.get()) return {};
    std::vector<std::string> hits;
    while (dirent* entry = ::readdir(dir.get()))
        if (same_ignoring_case(entry->d_name, component)) hits.emplace_back(entry->d_name);
    if (hits.empty()) return {};
    // Two names differing only in case: take a stable choice rather than the directory order.
    return *std::min_element(hits.begin(), hits.end());
}

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string folder_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1);
}

mode_t new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool read_whole_file(int fd, std::string& out) {
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > max_text_file) return false;
    }
}

// As DOS text mode delivers it: CRs gone, nothing from the first Ctrl-Z on.
std::string as_text(const std::string& raw) {
    std::string text;
    text.reserve(raw.size());
    for (char c : raw) {
        if (c == ctrl_z) break;
        if (c != '\r') text.push_back(c);
    }
    return text;
}

}  // namespace

// ---- text reader ----------------------------------------------------------------------

bool dos_read_bytes(const std::string& name, std::string& bytes) {
    // Non-blocking so that a FIFO or device never stalls the open; only plain files are read.
    int fd = ::open(dos_resolve(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    unique_fd file(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return read_whole_file(fd, bytes);
}

bool dos_text_reader::open(const std::string& name) {
    close();
    std::string raw;
    if (!dos_read_bytes(name, raw)) return false;
    data_ = as_text(raw);
    pos_ = 0;
    opened_ = true;
    return true;
}

bool dos_text_reader::gets(char* buf, int size) {
    if (size >= 1) buf[0] = '\0';
    if (!opened_ || size < 2 || pos_ >= data_.size()) return false;
    std::size_t room = static_cast<std::size_t>(size - 1);
    std::size_t end = std::min(data_.size(), pos_ + room);
    auto lf = data_.find('\n', pos_);
    if (lf != std::string::npos && lf < end) end = lf + 1;
    std::size_t count = end - pos_;
    std::memcpy(buf, data_.data() + pos_, count);
    buf[count] = '\0';
    pos_ = end;
    return true;
}

int dos_text_reader::read(char* buf, int size) {
    if (!opened_ || size <= 0) return 0;
    std::size_t count = std::min(data_.size() - pos_, static_cast<std::size_t>(size));
    std::memcpy(buf, data_.data() + pos_, count);
    pos_ += count;
    return static_cast<int>(count);
}

// ---- text writer ----------------------------------------------------------------------

dos_text_writer::~dos_text_writer() {
    if (fd_ >= 0) ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
}

bool dos_text_writer::open(const std::string& name) {
    if (fd_ >= 0 || !temp_.empty()) return false;
    failed_ = false;
    pending_.clear();
    target_ = dos_resolve(name);
    // Saving through a link replaces the file it points to, not the link.
    struct stat link {};
    if (::lstat(target_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(target_.c_str(), nullptr)) {
            target_ = real;
            std::free(real);
        }
    }
    if (target_.empty() || target_.back() == '/' || dos_is_directory(target_)) return false;
    // The rename would replace a write-protected file too; refuse it as an open would.
    if (path_exists(target_) && ::access(target_.c_str(), W_OK) != 0) return false;
    std::string pattern = folder_of(target_) + ".axt-save-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0) return false;
    fd_ = fd;
    temp_ = buf.data();
    struct stat st {};
    mode_t mode = (::stat(target_.c_str(), &st) == 0) ? (st.st_mode & 07777) : new_file_mode();
    ::fchmod(fd_, mode);
    return true;
}

void dos_text_writer::write(std::string_view text) {
    if (fd_ < 0 || failed_) return;
    for (char c : text) {
        if (c == '\n') pending_.push_back('\r');
        pending_.push_back(c);
    }
    if (pending_.size() >= write_chunk) {
        if (!write_all(fd_, pending_)) failed_ = true;
        pending_.clear();
    }
}

void dos_text_writer::write_bytes(std::string_view bytes) {
    if (fd_ < 0 || failed_) return;
    pending_.append(bytes);
    if (pending_.size() >= write_chunk) {
        if (!write_all(fd_, pending_)) failed_ = true;
        pending_.clear();
    }
}

bool dos_text_writer::commit() {
    if (fd_ < 0) return false;
    bool ok = !failed_ && write_all(fd_, pending_) && ::fsync(fd_) == 0;
    pending_.clear();
    if (::close(fd_) != 0) ok = false;
    fd_ = -1;
    if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
    if (ok)
        temp_.clear();
    else {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    return ok;
}

// ---- names and folders ----------------------------------------------------------------

std::string dos_resolve(const std::string& name) {
    if (name.empty()) return name;
    std::string resolved;
    std::size_t pos = 0;
    if (name[0] == '/') {
        resolved = "/";
        pos = 1;
    }
    bool matching = true;
    while (pos <= name.size()) {
        auto slash = name.find('/', pos);
        std::size_t end = (slash == std::string::npos) ? name.size() : slash;
        std::string component = name.substr(pos, end - pos);
        if (matching && !component.empty() && component != "." && component != "..") {
            std::string exact = resolved + component;
            if (!path_exists(exact)) {
                std::string found = find_in_folder(resolved, component);
                if (found.empty())
                    matching = false;
                else
                    component = found;
            }
        }
        resolved += component;
        if (slash == std::string::npos) break;
        resolved += '/';
        pos = slash + 1;
    }
    return resolved;
}

bool dos_exists(const std::string& name) {
    struct stat st {};
    return !name.empty() && ::stat(dos_resolve(name).c_str(), &st) == 0;
}

bool dos_is_directory(const std::string& name) {
    struct stat st {};
    return !name.empty() && ::stat(dos_resolve(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool dos_match(std::string_view pattern, std::string_view name) {
    // "*.*" stands for every name on DOS, those without an extension included.
    if (pattern == "*.*") return true;
    // Classic wildcard match, without regard to case; '*' backtracks to its latest position.
    std::size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() &&
            (pattern[p] == '?' || ascii_upper(pattern[p]) == ascii_upper(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // "NAME." names a file without extension, as DOS lets a trailing dot stand for none.
    if (p + 1 == pattern.size() && pattern[p] == '.') ++p;
    return p == pattern.size();
}

std::vector<dos_dir_entry> dos_find(const std::string& folder, const std::string& pattern) {
    std::vector<dos_dir_entry> found;
    std::string base = dos_resolve(folder.empty() ? "." : folder);
    dir_handle dir(base);
    if (!dir.get()) return found;
    if (base.back() != '/') base += '/';
    while (dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || !dos_match(pattern, name)) continue;
        if (name == ".." && base == "/") continue;  // the root has no parent to offer
        struct stat st {};
        bool is_dir = ::stat((base + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        found.push_back({name, is_dir});
    }
    std::sort(found.begin(), found.end(),
              [](const dos_dir_entry& a, const dos_dir_entry& b) { return a.name < b.name; });
    return found;
}

std::string dos_getcwd() {
    std::vector<char> buf(4096);
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) return buf.data();
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
}

bool dos_chdir(const std::string& folder) {
    return !folder.empty() && ::chdir(dos_resolve(folder).c_str()) == 0;
}
