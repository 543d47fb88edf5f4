// File operations behind a replaceable interface, and reading and crash-safely replacing a file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace corelyn {

// What identifies one version of a file cheaply: if none of this changed, neither did the file.
struct file_stamp {
    bool exists = false;
    // A regular file, or a link to one: the only kind that is ever read.
    bool regular = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modified_seconds = 0;
    std::int64_t modified_nanoseconds = 0;
    // Who may read and write it (the mode's permission bits).
    std::uint32_t permissions = 0;
    bool operator==(file_stamp const&) const = default;
};

// The file operations the store needs, one system call each, reporting failure as POSIX does
// (-1 and errno). Tests derive from posix_file_system to make single steps fail.
class file_system {
public:
    virtual ~file_system() = default;

    // Nothing if the file's state could not be learned; a stamp with exists false if it is missing.
    virtual std::optional<file_stamp> stat(std::filesystem::path const& path) = 0;
    // The same for an open file.
    virtual std::optional<file_stamp> stat_open(int descriptor) = 0;
    // Never blocks, so that a FIFO or a device in the file's place cannot hang the caller.
    virtual int open_for_reading(std::filesystem::path const& path) = 0;
    // Creates a new file only: fails with EEXIST where the name is taken, by a link too.
    virtual int create_exclusive(std::filesystem::path const& path, std::uint32_t permissions) = 0;
    virtual int set_permissions(int descriptor, std::uint32_t permissions) = 0;
    // Opens what path names for writing as it stands (a device, a FIFO, a pipe), emptying a regular
    // file; fails at once, never blocks, on a FIFO that nobody reads.
    virtual int open_in_place(std::filesystem::path const& path) = 0;
    // What the link at path holds, or nothing with errno set: EINVAL where path is no link, ENOENT
    // where nothing is there.
    virtual std::optional<std::string> read_link(std::filesystem::path const& path) = 0;
    // Whether path lies where the system makes links that stand for open descriptors rather than
    // name files (/proc/self/fd/1, which /dev/stdout leads to).
    virtual bool is_descriptor_link(std::filesystem::path const& path) = 0;
    // Takes an exclusive advisory lock on the lock file at path (creating it), waiting a few seconds
    // at most; the descriptor holds the lock until it is closed. -1 with errno set if it cannot.
    virtual int lock(std::filesystem::path const& path) = 0;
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
    std::optional<file_stamp> stat_open(int descriptor) override;
    int open_for_reading(std::filesystem::path const& path) override;
    int create_exclusive(std::filesystem::path const& path, std::uint32_t permissions) override;
    int set_permissions(int descriptor, std::uint32_t permissions) override;
    int open_in_place(std::filesystem::path const& path) override;
    std::optional<std::string> read_link(std::filesystem::path const& path) override;
    bool is_descriptor_link(std::filesystem::path const& path) override;
    int lock(std::filesystem::path const& path) override;
    int open_directory(std::filesystem::path const& path) override;
    ssize_t read(int descriptor, char* data, std::size_t size) override;
    ssize_t write(int descriptor, char const* data, std::size_t size) override;
    int sync(int descriptor) override;
    int close(int descriptor) override;
    int rename(std::filesystem::path const& from, std::filesystem::path const& to) override;
    int remove(std::filesystem::path const& path) override;
};

// Far above any real history (10,000 training days are about 400 KB), far below what hurts to read.
inline constexpr std::int64_t largest_file_read = std::int64_t{64} << 20;

// A file read whole, or why not.
struct whole_file {
    enum class outcome {
        read,
        missing,
        // There is something, but not a regular file under the size limit that could be read to its end.
        unreadable,
    };
    outcome what = outcome::missing;
    std::string contents;
    // The version that was read.
    file_stamp stamp;
};

// Reads a regular file (or what a link points to) of at most limit bytes; never blocks on a FIFO or
// a device, and never reads more than limit bytes of anything.
whole_file read_whole_file(file_system& files, std::filesystem::path const& path,
                           std::int64_t limit = largest_file_read);

// The whole content of the file, or nothing if it is missing or could not be read whole.
std::optional<std::string> read_file(file_system& files, std::filesystem::path const& path);

// Who a written file is for, which decides what it may replace and who may read it.
enum class file_use {
    // The app's own files (the save file, the reminders): a new one is private to its owner, a
    // replaced one keeps its permissions but stays readable and writable by its owner, and anything
    // but a regular file in its place is never written.
    app_data,
    // A file the user asked for: a new one gets the permissions any program gives (0666 less the
    // umask), a replaced one keeps its own, and a device, a FIFO or a pipe is written in place.
    document,
};

// Writes contents to the file path names. A link is followed to the file it names, which is
// replaced there, so the link stays; a dangling link creates the file it names. A regular file (or
// a missing one) is replaced crash-safely: contents go to a new temporary file beside it (a unique
// name, created exclusively, never through a link), which is synced, renamed over it, and the
// directory synced. On any failure before the rename the file is left as it was and the temporary
// removed. If only the final directory sync fails, the file already holds contents but the rename
// may not survive a power cut, so that counts as failure too. Two processes may replace the same
// file at once: each replace is whole, and the last rename wins. Returns the first failure.
std::error_code write_file(file_system& files, std::filesystem::path const& path, std::string_view contents,
                           file_use use);

// Takes the pieces of a file's contents as a writer hands them over; returns false once a piece
// could not be written, and the writer then gives up.
using piece_sink = std::function<bool(std::string_view piece)>;
// write_file with the contents handed over piece by piece, so that a long file is never held
// whole: produce writes them to the sink it is given and returns whether it handed over all.
std::error_code write_file_with(file_system& files, std::filesystem::path const& path,
                                std::function<bool(piece_sink const&)> const& produce, file_use use);

// write_file for the app's own files: whether every step succeeded.
bool replace_file(file_system& files, std::filesystem::path const& path, std::string_view contents);

// The file that path names once every link on the way is followed, or nothing if that cannot be
// learned (a loop of links, or a link that stands for an open descriptor).
std::optional<std::filesystem::path> linked_file(file_system& files, std::filesystem::path const& path);

// Whether name is that of a temporary file replace_file makes ("NAME.tmp-PID-XXXXXX"), and if so the
// process that made it.
std::optional<int> temporary_file_owner(std::string_view name);

// Removes the temporary files that replacing file left beside it (beside the file a link names)
// when its process died before the rename: only regular files of that name whose process no longer
// runs, or that carry this process's number (left by an earlier process of the same number), so
// call it before this process writes there.
void remove_stale_temporaries(file_system& files, std::filesystem::path const& file);

// The longest temporary file name that replacing a file of the given name uses.
std::size_t longest_temporary_name(std::string_view file_name);

// Deletes the file path names (a link stays, and the file it names goes) and syncs its directory; a
// file that is already missing counts as deleted.
bool remove_file(file_system& files, std::filesystem::path const& path);

}  // namespace corelyn
