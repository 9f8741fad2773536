/*
 * Makes a uniquely named scratch folder and deletes it with its contents when the owning object
 * goes. An empty path marks an object that owns nothing; moving leaves the source in that state,
 * so one folder is never removed twice.
 */
#include "tests/support/temp_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

namespace testing_support {

namespace {

// Tests take permissions away to provoke errors; give them back so removal can go in.
void make_removable(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Comes before the listing, which needs these rights. Links are not followed below, so folders
    // outside the tree keep their permissions.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    for (fs::directory_iterator it(folder, ignored), end; it != end; it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) make_removable(it->path());
}

}  // namespace

temp_dir::temp_dir() : owner_(static_cast<int>(getpid())) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/axt-test-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so pattern then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
    path_ = pattern;
}

temp_dir::~temp_dir() { remove(); }

temp_dir::temp_dir(temp_dir&& other) noexcept
    : path_(std::exchange(other.path_, {})), owner_(other.owner_) {}

temp_dir& temp_dir::operator=(temp_dir&& other) noexcept {
    if (this != &other) {
        // The folder held so far must go before its path is overwritten.
        remove();
        path_ = std::exchange(other.path_, {});
        owner_ = other.owner_;
    }
    return *this;
}

void temp_dir::remove() {
    if (path_.empty() || owner_ != static_cast<int>(getpid())) return;
    std::error_code ignored;
    make_removable(path_);
    std::filesystem::remove_all(path_, ignored);
    path_.clear();
}

std::string make_temp_dir() {
    // Being static, the list is destroyed at normal program end, and its folders with it. When it
    // grows, the objects are moved and their folders stay.
    static std::vector<temp_dir> program_folders;
    program_folders.emplace_back();
    return program_folders.back().path();
}

}  // namespace testing_support
