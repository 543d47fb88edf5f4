// POSIX file operations, and the read and crash-safe replace built on the file_system interface.
#include "store/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace corelyn {

namespace {

// Closes a descriptor through the file_system that opened it.
class file_handle {
public:
    file_handle(file_system& files, int descriptor) : files_(&files), descriptor_(descriptor) {}
    file_handle(file_handle&& other) noexcept
        : files_(other.files_), descriptor_(std::exchange(other.descriptor_, -1))
    {
    }
    file_handle& operator=(file_handle&&) = delete;
    file_handle(file_handle const&) = delete;
    file_handle& operator=(file_handle const&) = delete;
    ~file_handle()
    {
        if (descriptor_ >= 0) {
            files_->close(descriptor_);
        }
    }

    [[nodiscard]] bool is_open() const { return descriptor_ >= 0; }
    [[nodiscard]] int get() const { return descriptor_; }

    // Closing can report a write the kernel could not complete, so the result matters.
    bool close()
    {
        // Linux releases the descriptor even when close fails, so it is never closed twice.
        return files_->close(std::exchange(descriptor_, -1)) == 0;
    }

private:
    file_system* files_;
    int descriptor_;
};

bool write_all(file_system& files, int descriptor, std::string_view contents)
{
    while (!contents.empty()) {
        ssize_t const written = files.write(descriptor, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (written == 0) {
            // No progress and no error: the device takes no more, so retrying would spin.
            return false;
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool sync_directory(file_system& files, std::filesystem::path const& file)
{
    std::filesystem::path directory = file.parent_path();
    if (directory.empty()) {
        directory = ".";
    }
    file_handle handle(files, files.open_directory(directory));
    if (!handle.is_open()) {
        return false;
    }
    bool const synced = files.sync(handle.get()) == 0;
    return handle.close() && synced;
}

int open_retrying(std::filesystem::path const& path, int flags, mode_t mode = 0)
{
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

file_stamp stamp_of(struct stat const& status)
{
    return file_stamp{true,
                      S_ISREG(status.st_mode),
                      static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino),
                      static_cast<std::int64_t>(status.st_size),
                      static_cast<std::int64_t>(status.st_mtim.tv_sec),
                      static_cast<std::int64_t>(status.st_mtim.tv_nsec),
                      static_cast<std::uint32_t>(status.st_mode & 07777)};
}

constexpr std::string_view temporary_marker = ".tmp-";
constexpr std::size_t temporary_suffix_size = 6;

// Unpredictable names, so that nobody can lay a file or link in the way of the next one on purpose.
std::string random_suffix()
{
    static std::mt19937_64 random{std::random_device{}()};
    constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string suffix(temporary_suffix_size, ' ');
    for (char& c : suffix) {
        c = letters[pick(random)];
    }
    return suffix;
}

// A new, empty temporary file beside path, or -1 with errno set.
int create_temporary(file_system& files, std::filesystem::path const& path, std::filesystem::path& temporary)
{
    // A taken name is a leftover or a rival's file; a few fresh tries get past any number of them
    // short of a directory full of guesses.
    constexpr int attempts = 100;
    std::string const stem = path.string() + std::string(temporary_marker) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < attempts; ++attempt) {
        temporary = stem + random_suffix();
        int const descriptor = files.create_exclusive(temporary, 0600);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

}  // namespace

std::optional<file_stamp> posix_file_system::stat(std::filesystem::path const& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return file_stamp{};
        }
        return std::nullopt;
    }
    return stamp_of(status);
}

std::optional<file_stamp> posix_file_system::stat_open(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return stamp_of(status);
}

int posix_file_system::open_for_reading(std::filesystem::path const& path)
{
    return open_retrying(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
}

int posix_file_system::create_exclusive(std::filesystem::path const& path, std::uint32_t permissions)
{
    return open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, static_cast<mode_t>(permissions));
}

int posix_file_system::set_permissions(int descriptor, std::uint32_t permissions)
{
    return ::fchmod(descriptor, static_cast<mode_t>(permissions));
}

int posix_file_system::open_directory(std::filesystem::path const& path)
{
    return open_retrying(path, O_RDONLY | O_DIRECTORY);
}

ssize_t posix_file_system::read(int descriptor, char* data, std::size_t size)
{
    return ::read(descriptor, data, size);
}

ssize_t posix_file_system::write(int descriptor, char const* data, std::size_t size)
{
    return ::write(descriptor, data, size);
}

int posix_file_system::sync(int descriptor) { return ::fsync(descriptor); }

int posix_file_system::close(int descriptor) { return ::close(descriptor); }

int posix_file_system::rename(std::filesystem::path const& from, std::filesystem::path const& to)
{
    return ::rename(from.c_str(), to.c_str());
}

int posix_file_system::remove(std::filesystem::path const& path) { return ::unlink(path.c_str()); }

whole_file read_whole_file(file_system& files, std::filesystem::path const& path, std::int64_t limit)
{
    whole_file result;
    file_handle handle(files, files.open_for_reading(path));
    if (!handle.is_open()) {
        result.what = errno == ENOENT ? whole_file::outcome::missing : whole_file::outcome::unreadable;
        return result;
    }
    result.what = whole_file::outcome::unreadable;
    std::optional<file_stamp> const stamp = files.stat_open(handle.get());
    if (!stamp || !stamp->regular || stamp->size < 0 || stamp->size > limit) {
        return result;
    }
    // One byte more than the size tells a file that grew since from one that ended as it said.
    auto const most = static_cast<std::size_t>(limit) + 1;
    std::string contents(static_cast<std::size_t>(stamp->size) + 1, '\0');
    std::size_t filled = 0;
    while (true) {
        if (filled == contents.size()) {
            if (contents.size() >= most) {
                return result;
            }
            contents.resize(std::min(most, contents.size() * 2));
        }
        ssize_t const got = files.read(handle.get(), contents.data() + filled, contents.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return result;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    if (filled >= most) {
        return result;
    }
    contents.resize(filled);
    result.what = whole_file::outcome::read;
    result.contents = std::move(contents);
    result.stamp = *stamp;
    return result;
}

std::optional<std::string> read_file(file_system& files, std::filesystem::path const& path)
{
    whole_file file = read_whole_file(files, path);
    if (file.what != whole_file::outcome::read) {
        return std::nullopt;
    }
    return std::move(file.contents);
}

bool replace_file(file_system& files, std::filesystem::path const& path, std::string_view contents)
{
    return replace_file_with(files, path, [contents](piece_sink const& write) { return write(contents); });
}

bool replace_file_with(file_system& files, std::filesystem::path const& path,
                       std::function<bool(piece_sink const&)> const& produce)
{
    std::optional<file_stamp> const old = files.stat(path);
    std::filesystem::path temporary;
    bool written = false;
    {
        file_handle handle(files, create_temporary(files, path, temporary));
        if (!handle.is_open()) {
            return false;
        }
        // Readers of the old file may read the new one; a failure here only leaves it private.
        if (old && old->exists && old->regular && old->permissions != 0600) {
            files.set_permissions(handle.get(), old->permissions & 0777);
        }
        int const descriptor = handle.get();
        written = produce([&files, descriptor](std::string_view piece) { return write_all(files, descriptor, piece); }) &&
                  files.sync(handle.get()) == 0;
        written = handle.close() && written;
    }
    if (!written || files.rename(temporary, path) != 0) {
        files.remove(temporary);
        return false;
    }
    return sync_directory(files, path);
}

std::optional<int> temporary_file_owner(std::string_view name)
{
    std::size_t const marker = name.rfind(temporary_marker);
    if (marker == std::string_view::npos || marker == 0) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(marker + temporary_marker.size());
    std::size_t const dash = rest.find('-');
    if (dash == std::string_view::npos || rest.size() - dash - 1 != temporary_suffix_size) {
        return std::nullopt;
    }
    std::string_view const suffix = rest.substr(dash + 1);
    if (!std::all_of(suffix.begin(), suffix.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; })) {
        return std::nullopt;
    }
    int pid = 0;
    auto const [end, error] = std::from_chars(rest.data(), rest.data() + dash, pid);
    if (error != std::errc{} || end != rest.data() + dash || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

void remove_stale_temporaries(std::filesystem::path const& directory)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::filesystem::path const& path = it->path();
        std::optional<int> const owner = temporary_file_owner(path.filename().native());
        if (!owner) {
            continue;
        }
        // A process that still runs may be between its write and its rename.
        bool const running = *owner != ::getpid() && (::kill(*owner, 0) == 0 || errno == EPERM);
        struct stat status {};
        if (!running && ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
            ::unlink(path.c_str());
        }
    }
}

bool remove_file(file_system& files, std::filesystem::path const& path)
{
    if (files.remove(path) != 0 && errno != ENOENT) {
        return false;
    }
    return sync_directory(files, path);
}

}  // namespace corelyn
