// Files a fuzz target writes for the code under test: in a folder of the run's own, removed
// with everything in it when the run ends (a finding's input is kept by libFuzzer itself).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string& scratch_path_store() {
    static std::string path;
    return path;
}

// Removes the file or folder at exit; set once per target.
inline void remove_at_exit(const std::string& path) {
    scratch_path_store() = path;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(scratch_path_store(), ignored);
    });
}

// The run's own folder, made on first use; ends in "/".
inline const std::string& scratch_folder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/axt-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        remove_at_exit(pattern);
        return pattern + "/";
    }();
    return folder;
}

// Writes the bytes to the file, replacing what it held.
inline void put_file(const std::string& path, const void* data, std::size_t size) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}
