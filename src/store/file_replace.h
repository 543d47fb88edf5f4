// File operations behind a replaceable interface, and reading and crash-safely replacing a file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace corelyn {

// What identifies one version of a file cheaply: if none of this changed, neither did the file.
struct file_stamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    bool operator==(file_stamp const&) const = default;
};

// The file operations the store needs, one system call each, reporting failure as POSIX does
// (-1 and errno). Tests derive from posix_file_system to make single steps fail.
class file_system {
public:
    virtual ~file_system() = default;

    // Nothing if the file's state could not be learned; a stamp with exists false if it is missing.
    virtual std::optional<file_stamp> stat(std::filesystem::path const& path) = 0;
    virtual int open_for_reading(std::filesystem::path const& path) = 0;
    // Creates the file or empties it.
    virtual int open_for_writing(std::filesystem::path const& path) = 0;
    virtual int open_directory(std::filesystem::path const& path) = 0;
    virtual ssize_t read(int descriptor, char* data, std::size_t size) = 0;
    virtual ssize_t write(int descriptor, char const* data, std::size_t size) = 0;
    virtual int sync(int descriptor) = 0;
    virtual int close(int descriptor) = 0;
    virtual int rename(std::filesystem::path const& from, std::filesystem::path const& to) = 0;
    virtual int remove(std::filesystem::path const& path) = 0;
};

class posix_file_system : public file_system {
public:
    std::optional<file_stamp> stat(std::filesystem::path const& path) override;
    int open_for_reading(std::filesystem::path const& path) override;
    int open_for_writing(std::filesystem::path const& path) override;
    int open_directory(std::filesystem::path const& path) override;
    ssize_t read(int descriptor, char* data, std::size_t size) override;
    ssize_t write(int descriptor, char const* data, std::size_t size) override;
    int sync(int descriptor) override;
    int close(int descriptor) override;
    int rename(std::filesystem::path const& from, std::filesystem::path const& to) override;
    int remove(std::filesystem::path const& path) override;
};

// The whole content of the file, or nothing if it could not be opened or read.
std::optional<std::string> read_file(file_system& files, std::filesystem::path const& path);

// The temporary file replace_file writes beside path before renaming it over path.
std::filesystem::path temporary_path_for(std::filesystem::path const& path);

// Writes contents to a temporary file beside path, syncs it, renames it over path and syncs the
// directory. On any failure before the rename, path is left as it was and the temporary file is
// removed. If only the final directory sync fails, path already holds contents but the rename
// may not survive a power cut, so that counts as failure too. Returns whether every step succeeded.
bool replace_file(file_system& files, std::filesystem::path const& path, std::string_view contents);

// Deletes path and syncs its directory; a file that is already missing counts as deleted.
bool remove_file(file_system& files, std::filesystem::path const& path);

}  // namespace corelyn
