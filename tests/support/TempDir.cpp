/*
 * Makes a uniquely named folder on construction, writes test files below it and deletes the whole
 * tree on destruction.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zt {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zoo-test-XXXXXX").string();
    // mkdtemp fills in the six X's in place, so it needs pattern's own buffer; on failure path_
    // stays empty and the destructor removes nothing.
    char* made = mkdtemp(pattern.data());
    path_ = made ? std::string(made) : std::string();
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& bytes) const {
    std::filesystem::path p = std::filesystem::path(path_) / name;
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p.string();
}

} // namespace zt
