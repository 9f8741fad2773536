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

#include "platform/os/files.h"
#include "platform/os/unique_fd.h"

namespace {

constexpr char ctrl_z = 0x1A;
// A channel file is a few kilobytes; anything far larger is no text file of ours, and reading
// it whole would only exhaust memory.
constexpr std::size_t max_text_file = 16u << 20;
constexpr std::size_t write_chunk = 4096;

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

std::string too_large_reason(unsigned long long size) {
    return "too large (" + std::to_string(size) + " bytes; the limit is " +
           std::to_string(max_text_file) + ")";
}

// The file from its start; a file that grows past the limit while it is read is too large.
bool read_whole_file(int fd, std::string& out, dos_read_fault& fault) {
    char buf[8192];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fault.reason = std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
        if (out.size() > max_text_file) {
            fault.too_large = true;
            fault.reason = too_large_reason(out.size());
            return false;
        }
    }
}

bool read_whole_file(int fd, std::string& out) {
    dos_read_fault fault;
    return read_whole_file(fd, out, fault);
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


dos_file_identity identity_of(const struct stat& st) {
    dos_file_identity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::int64_t>(st.st_size);
    id.modified_s = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    id.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return id;
}

std::optional<dos_file_identity> identity_of_fd(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return identity_of(st);
}

bool write_all_at(int fd, std::string_view bytes) {
    return ::ftruncate(fd, 0) == 0 && ::lseek(fd, 0, SEEK_SET) == 0 && write_fully(fd, bytes) &&
           ::fsync(fd) == 0;
}

bool read_all_at_start(int fd, std::string& out) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && read_whole_file(fd, out);
}

// The copy of the old contents kept while a file is rewritten in place. A killed rewrite
// leaves it for the user; nothing removes it but the rewrite that made it.
constexpr std::string_view keep_prefix = ".axt-keep-";

}  // namespace

std::optional<dos_file_identity> dos_identity(const std::string& name) {
    struct stat st {};
    if (name.empty() || ::stat(dos_resolve(name).c_str(), &st) != 0) return std::nullopt;
    return identity_of(st);
}

// ---- text reader ----------------------------------------------------------------------

namespace {

// The bytes of a plain file and the identity of the file they came from; false with why.
bool read_plain_file(const std::string& path, std::string& bytes,
                     std::optional<dos_file_identity>& identity, dos_read_fault& fault) {
    fault = {};
    // Only plain files are read: a FIFO or device never stalls the open.
    struct stat st {};
    const unique_fd file = open_regular_file(path, O_RDONLY, st);
    if (!file.valid()) {
        fault.reason = st.st_mode == 0 ? std::strerror(errno)
                       : S_ISDIR(st.st_mode) ? std::strerror(EISDIR)
                                             : "not a regular file";
        return false;
    }
    // Told before a byte is read, so a huge file costs no memory.
    if (static_cast<unsigned long long>(st.st_size) > max_text_file) {
        fault.too_large = true;
        fault.reason = too_large_reason(static_cast<unsigned long long>(st.st_size));
        return false;
    }
    identity = identity_of(st);
    return read_whole_file(file.get(), bytes, fault);
}

}  // namespace

bool dos_read_bytes(const std::string& name, std::string& bytes, dos_read_fault& fault) {
    std::optional<dos_file_identity> identity;
    return read_plain_file(dos_resolve(name), bytes, identity, fault);
}

bool dos_read_bytes_exactly(const std::string& path, std::string& bytes, dos_read_fault& fault) {
    std::optional<dos_file_identity> identity;
    return read_plain_file(path, bytes, identity, fault);
}

bool dos_read_bytes(const std::string& name, std::string& bytes) {
    dos_read_fault fault;
    return dos_read_bytes(name, bytes, fault);
}

bool dos_text_reader::open(const std::string& name) {
    close();
    std::string raw;
    if (!read_plain_file(dos_resolve(name), raw, identity_, fault_)) return false;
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

dos_text_writer::~dos_text_writer() { discard(); }

void dos_text_writer::discard() {
    temp_.remove();
    in_place_fd_.reset();
}

bool dos_text_writer::refuse(std::string reason) {
    failure_ = std::move(reason);
    return false;
}

bool dos_text_writer::refuse_with_errno() { return refuse(std::strerror(errno)); }

bool dos_text_writer::open(const std::string& name) {
    if (fd() >= 0 || temp_.exists()) return refuse("already open");
    failed_ = false;
    in_place_ = false;
    pending_.clear();
    identity_.reset();
    failure_.clear();
    target_ = dos_resolve(name);
    // Saving through a link replaces the file it leads to, not the link; a link to a name
    // not made yet makes that file.
    if (!follow_links(target_)) return refuse_with_errno();
    if (target_.empty()) return refuse(std::strerror(ENOENT));
    if (target_.back() == '/') return refuse(std::strerror(EISDIR));
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    // Only a regular file is a channel file: a FIFO, a device or a folder stays what it is.
    if (replacing && !S_ISREG(old.st_mode)) return refuse(not_regular_file_reason(old.st_mode));
    // The rename would replace a write-protected file too; refuse it as an open would.
    if (replacing && ::access(target_.c_str(), W_OK) != 0) return refuse_with_errno();
    // Other names of the same file would keep the old contents after a rename.
    if (replacing && old.st_nlink > 1) {
        remove_stale_temporaries(folder_of(target_));
        return open_in_place();
    }
    return open_temporary(replacing, old.st_uid, old.st_gid,
                          replacing ? (old.st_mode & 07777) : new_file_mode());
}

bool dos_text_writer::open_temporary(bool replacing, unsigned owner, unsigned group,
                                     unsigned mode) {
    // Making it removes the temporary files that killed saves left in the folder.
    if (!temp_.create_beside(target_)) {
        // A folder the user cannot write, holding a file the user can.
        if (replacing && (errno == EACCES || errno == EPERM)) return open_in_place();
        return refuse_with_errno();
    }
    if (replacing && ::fchown(temp_.fd(), owner, group) != 0) {
        // An owner or group the program cannot give away: the file itself is rewritten.
        discard();
        return open_in_place();
    }
    ::fchmod(temp_.fd(), mode);
    return true;
}

bool dos_text_writer::open_in_place() {
    struct stat st {};
    unique_fd fd = open_regular_file(target_, O_RDWR | O_NOFOLLOW, st);
    if (!fd.valid())
        return st.st_mode != 0 ? refuse(not_regular_file_reason(st.st_mode)) : refuse_with_errno();
    in_place_fd_ = std::move(fd);
    in_place_ = true;
    return true;
}

std::string dos_text_bytes(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') bytes.push_back('\r');
        bytes.push_back(c);
    }
    return bytes;
}

void dos_text_writer::write(std::string_view text) {
    if (fd() < 0 || failed_) return;
    pending_ += dos_text_bytes(text);
    flush_chunk();
}

void dos_text_writer::write_bytes(std::string_view bytes) {
    if (fd() < 0 || failed_) return;
    pending_.append(bytes);
    flush_chunk();
}

void dos_text_writer::flush_chunk() {
    // Rewritten in place, the file is only touched once the whole text is there.
    if (in_place_ || pending_.size() < write_chunk) return;
    if (!write_fully(fd(), pending_)) {
        failed_ = true;
        failure_ = std::strerror(errno);
    }
    pending_.clear();
}

bool dos_text_writer::commit() {
    if (fd() < 0) return failure_.empty() ? refuse("not open") : false;
    const bool ok = !failed_ && (in_place_ ? commit_in_place() : commit_by_rename());
    if (!ok && failure_.empty()) failure_ = std::strerror(errno);
    pending_.clear();
    discard();
    return ok;
}

bool dos_text_writer::commit_by_rename() {
    if (!temp_.write_durably(pending_) || !temp_.rename_to(target_)) return false;
    identity_ = identity_of_fd(temp_.fd());
    return true;
}

namespace {
std::string path_in(const std::string& folder, const std::string& name) {
    std::string path = folder;
    path += '/';
    path += name;
    return path;
}
}  // namespace

bool dos_text_writer::commit_in_place() {
    const int fd = in_place_fd_.get();
    std::string old;
    if (!read_all_at_start(fd, old)) return false;
    // A complete copy of the old contents first, beside the file or else in the temporary
    // folder, so that no moment exists in which neither version is whole on disk.
    std::string copy;
    std::string name(keep_prefix);
    name += "XXXXXX";
    unique_fd kept = make_unique_file(folder_of(target_) + name, copy);
    const std::string elsewhere = temporary_folder();
    if (!kept.valid()) kept = make_unique_file(path_in(elsewhere, name), copy);
    if (!kept.valid())
        return refuse("no copy of the old contents could be kept beside it or in " + elsewhere +
                      ": " + std::strerror(errno));
    if (!write_fully(kept.get(), old) || ::fsync(kept.get()) != 0) {
        ::unlink(copy.c_str());
        return false;
    }
    const bool written = write_all_at(fd, pending_);
    const int write_error = errno;
    // After a failure the old contents go back; the copy stays if even that fails.
    if (written || write_all_at(fd, old)) ::unlink(copy.c_str());
    errno = write_error;  // the failure told is that of the new contents
    if (written) identity_ = identity_of_fd(fd);
    return written;
}

// ---- names and folders ----------------------------------------------------------------

namespace {

bool names_taken_exactly = false;

}  // namespace

void dos_take_names_exactly() { names_taken_exactly = true; }

std::string dos_resolve(const std::string& name) {
    return names_taken_exactly ? name : dos_look_up(name);
}

std::string dos_case_twin(const std::string& name) {
    if (name.empty() || path_exists(name)) return {};
    // The first part of the name that is missing, and what the look-up finds for the name up
    // to there.
    for (std::size_t end = name.find('/', 1);; end = name.find('/', end + 1)) {
        const std::string part = name.substr(0, end);
        if (!path_exists(part)) {
            const std::string found = dos_look_up(part);
            return found != part && path_exists(found) ? found : std::string();
        }
        if (end == std::string::npos) return {};
    }
}

std::string dos_look_up(const std::string& name) {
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
