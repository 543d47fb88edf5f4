// The store's file operations on a web page: the save file is one entry of the browser's storage,
// written whole in one step when the store renames its finished temporary file over it; the
// temporary files and the directory live in memory only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "store/file_replace.h"

namespace corelyn {

// Where the page keeps one file's bytes: the browser's storage, or a stand-in in tests.
class stored_file {
public:
    enum class status { found, missing, refused };
    struct contents {
        status what = status::missing;
        std::string bytes;
    };

    stored_file() = default;
    stored_file(stored_file const&) = delete;
    stored_file& operator=(stored_file const&) = delete;
    virtual ~stored_file() = default;

    // refused where the browser lets the page keep nothing (storage switched off).
    virtual contents read() = 0;
    // Replaces the whole file at once; false where the browser refused it (a full quota, private
    // mode), and then the old file is unchanged.
    virtual bool write(std::string_view bytes) = 0;
    // True also where there was nothing to remove.
    virtual bool remove() = 0;
    // Changes whenever the file may have changed, by this page or another one of the same site.
    virtual std::uint64_t version() = 0;
};

class browser_file_system final : public file_system {
public:
    // The file named path (the store's "savedata.ini") is kept in stored; every other file only in memory.
    browser_file_system(std::filesystem::path path, std::unique_ptr<stored_file> stored);

    std::optional<file_stamp> stat(std::filesystem::path const& path) override;
    std::optional<file_stamp> stat_open(int descriptor) override;
    int open_for_reading(std::filesystem::path const& path) override;
    int create_exclusive(std::filesystem::path const& path, std::uint32_t permissions) override;
    int set_permissions(int descriptor, std::uint32_t permissions) override;
    // Every file here is a regular file or none, so nothing is ever written in place.
    int open_in_place(std::filesystem::path const& path) override;
    // There are no links.
    std::optional<std::string> read_link(std::filesystem::path const& path) override;
    bool is_descriptor_link(std::filesystem::path const&) override { return false; }
    // One page holds its store alone; another tab's writes come whole, each in one step, so the
    // lock is granted at once.
    int lock(std::filesystem::path const& path) override;
    int open_directory(std::filesystem::path const& path) override;
    ssize_t read(int descriptor, char* data, std::size_t size) override;
    ssize_t write(int descriptor, char const* data, std::size_t size) override;
    int sync(int descriptor) override;
    int close(int descriptor) override;
    int rename(std::filesystem::path const& from, std::filesystem::path const& to) override;
    int remove(std::filesystem::path const& path) override;

private:
    struct memory_file {
        std::string bytes;
        std::uint64_t inode;
    };
    struct open_file {
        std::string path;
        std::string bytes;  // what was read, or what has been written so far
        std::size_t offset = 0;
        bool writing = false;
        file_stamp stamp;
    };

    // The stored file as this version of it reads, read again only when its version moved.
    stored_file::contents const& kept();
    file_stamp stamp_of_kept();
    int add(open_file opened);
    open_file* find(int descriptor);

    std::string path_;
    std::unique_ptr<stored_file> stored_;
    std::optional<std::uint64_t> kept_version_;
    stored_file::contents kept_;
    std::map<std::string, memory_file> memory_;
    std::map<int, open_file> open_;
    int next_descriptor_ = 3;
    std::uint64_t next_inode_ = 2;
};

}  // namespace corelyn
