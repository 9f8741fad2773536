// Scratch folders for tests and benchmarks that remove themselves.
#pragma once

#include <string>

namespace testing_support {

// A new folder under $TMPDIR (or /tmp), removed with all it holds when the object goes.
// Only the process that made it removes it: a forked child that ends never takes the
// folder from under its parent.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(temp_dir&& other) noexcept;
    temp_dir& operator=(temp_dir&& other) noexcept;
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    void remove();
    std::string path_;
    int owner_ = 0;  // the process id that made it
};

// A folder that lives as long as the test program: removed when the program ends.
// For a narrower life, hold a temp_dir.
std::string make_temp_dir();

}  // namespace testing_support
