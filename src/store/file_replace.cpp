// POSIX file operations, and the read and crash-safe replace built on the file_system interface.
#include "store/file_replace.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <limits>
#include <random>
#include <string>
#include <system_error>
#include <utility>

// Where the system has no proc file system (WebAssembly under Node.js), no directory is one.
#if __has_include(<linux/magic.h>)
#include <linux/magic.h>
#else
#define PROC_SUPER_MAGIC 0x9fa0
#endif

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
            errno = ENOSPC;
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
int create_temporary(file_system& files, std::filesystem::path const& path, std::filesystem::path& temporary,
                     std::uint32_t permissions)
{
    // A taken name is a leftover or a rival's file; a few fresh tries get past any number of them
    // short of a directory full of guesses.
    constexpr int attempts = 100;
    std::string const stem = path.string() + std::string(temporary_marker) + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < attempts; ++attempt) {
        temporary = stem + random_suffix();
        int const descriptor = files.create_exclusive(temporary, permissions);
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

int posix_file_system::open_in_place(std::filesystem::path const& path)
{
    // Without O_NONBLOCK, opening a FIFO that nobody reads would wait for a reader forever.
    int const descriptor = open_retrying(path, O_WRONLY | O_TRUNC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        return descriptor;
    }
    // Writes then wait for a slow reader instead of failing with EAGAIN.
    int const flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        int const error = errno;
        ::close(descriptor);
        errno = error;
        return -1;
    }
    return descriptor;
}

std::optional<std::string> posix_file_system::read_link(std::filesystem::path const& path)
{
    std::string target(PATH_MAX, '\0');
    ssize_t const length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
        return std::nullopt;
    }
    if (static_cast<std::size_t>(length) == target.size()) {
        errno = ENAMETOOLONG;
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

bool posix_file_system::is_descriptor_link(std::filesystem::path const& path)
{
    std::filesystem::path const directory = path.has_parent_path() ? path.parent_path() : ".";
    struct statfs system {};
    return ::statfs(directory.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

int posix_file_system::lock(std::filesystem::path const& path)
{
    int const descriptor = open_retrying(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY, 0600);
    if (descriptor < 0) {
        return descriptor;
    }
    // Another process holds the lock only for one access, a few milliseconds; one that holds it
    // for seconds hangs, and waiting longer would hang this process too.
    constexpr int tries = 300;
    constexpr timespec pause{0, 10'000'000};
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            return descriptor;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            break;
        }
        ::nanosleep(&pause, nullptr);
    }
    int const error = errno;
    ::close(descriptor);
    errno = error;
    return -1;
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

namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

// Where a write to a path goes: the file that its links lead to, or the path itself written in place.
struct destination {
    std::filesystem::path file;
    bool in_place = false;
    std::error_code error;
};

destination destination_of(file_system& files, std::filesystem::path const& path)
{
    // The system's own limit on links in one path.
    constexpr int most_links = 40;
    std::filesystem::path current = path;
    for (int links = 0; links <= most_links; ++links) {
        std::optional<file_stamp> const stamp = files.stat(current);
        if (!stamp) {
            return {{}, false, last_error()};
        }
        if (stamp->exists && !stamp->regular) {
            return {path, true, {}};
        }
        std::optional<std::string> const target = files.read_link(current);
        if (!target) {
            if (errno == EINVAL || errno == ENOENT) {
                return {current, false, {}};
            }
            return {{}, false, last_error()};
        }
        // /dev/stdout leads here: what the descriptor holds open has no name to replace.
        if (files.is_descriptor_link(current)) {
            return {path, true, {}};
        }
        std::filesystem::path const next(*target);
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return {{}, false, std::make_error_code(std::errc::too_many_symbolic_link_levels)};
}

using producer = std::function<bool(piece_sink const&)>;

// Hands what produce makes to the open file; false once a piece could not be written (errno says why).
bool write_produced(file_system& files, int descriptor, producer const& produce)
{
    return produce([&files, descriptor](std::string_view piece) { return write_all(files, descriptor, piece); });
}

std::error_code write_in_place(file_system& files, std::filesystem::path const& path, producer const& produce)
{
    file_handle handle(files, files.open_in_place(path));
    if (!handle.is_open()) {
        return last_error();
    }
    if (!write_produced(files, handle.get(), produce)) {
        return last_error();
    }
    std::optional<file_stamp> const stamp = files.stat_open(handle.get());
    // Only a file keeps what was written; a device or a pipe has nothing to sync.
    if (stamp && stamp->regular && files.sync(handle.get()) != 0) {
        return last_error();
    }
    if (!handle.close()) {
        return last_error();
    }
    return {};
}

std::error_code replace_crash_safely(file_system& files, std::filesystem::path const& path,
                                     producer const& produce, file_use use)
{
    std::optional<file_stamp> const old = files.stat(path);
    if (!old) {
        return last_error();
    }
    std::filesystem::path temporary;
    std::error_code error;
    {
        std::uint32_t const created = use == file_use::app_data ? 0600 : 0666;
        file_handle handle(files, create_temporary(files, path, temporary, created));
        if (!handle.is_open()) {
            return last_error();
        }
        // A failure here only leaves the file with the permissions it was created with.
        if (old->exists) {
            std::uint32_t const kept = old->permissions & 0777;
            files.set_permissions(handle.get(), use == file_use::app_data ? kept | 0600 : kept);
        } else if (use == file_use::app_data) {
            // Private and still readable by its owner whatever the umask.
            files.set_permissions(handle.get(), 0600);
        }
        if (!write_produced(files, handle.get(), produce)) {
            error = last_error();
        } else if (files.sync(handle.get()) != 0) {
            error = last_error();
        }
        if (!handle.close() && !error) {
            error = last_error();
        }
    }
    if (!error && files.rename(temporary, path) != 0) {
        error = last_error();
    }
    if (error) {
        files.remove(temporary);
        return error;
    }
    if (!sync_directory(files, path)) {
        return last_error();
    }
    return {};
}

}  // namespace

std::optional<std::filesystem::path> linked_file(file_system& files, std::filesystem::path const& path)
{
    destination const found = destination_of(files, path);
    if (found.error || found.in_place) {
        return std::nullopt;
    }
    return found.file;
}

std::error_code write_file(file_system& files, std::filesystem::path const& path, std::string_view contents,
                           file_use use)
{
    return write_file_with(files, path, [contents](piece_sink const& sink) { return sink(contents); }, use);
}

std::error_code write_file_with(file_system& files, std::filesystem::path const& path,
                                std::function<bool(piece_sink const&)> const& produce, file_use use)
{
    destination const found = destination_of(files, path);
    if (found.error) {
        return found.error;
    }
    if (found.in_place) {
        if (use == file_use::app_data) {
            // Whatever is in the app's file's place is not the app's, so it is left alone.
            return std::make_error_code(std::errc::file_exists);
        }
        return write_in_place(files, found.file, produce);
    }
    return replace_crash_safely(files, found.file, produce, use);
}

bool replace_file(file_system& files, std::filesystem::path const& path, std::string_view contents)
{
    return !write_file(files, path, contents, file_use::app_data);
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

void remove_stale_temporaries(file_system& files, std::filesystem::path const& file)
{
    std::optional<std::filesystem::path> const target = linked_file(files, file);
    if (!target) {
        return;
    }
    std::string const prefix = target->filename().string() + std::string(temporary_marker);
    std::filesystem::path const directory = target->has_parent_path() ? target->parent_path() : ".";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
        std::filesystem::path const& path = it->path();
        std::string const name = path.filename().string();
        std::optional<int> const owner = temporary_file_owner(name);
        // The temporary of exactly this file, not of "NAME.tmp-x" beside it.
        if (!owner || !name.starts_with(prefix) ||
            name.find(temporary_marker, prefix.size()) != std::string::npos) {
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

std::size_t longest_temporary_name(std::string_view file_name)
{
    constexpr std::size_t pid_digits = std::numeric_limits<int>::digits10 + 1;
    return file_name.size() + temporary_marker.size() + pid_digits + 1 + temporary_suffix_size;
}

bool remove_file(file_system& files, std::filesystem::path const& path)
{
    // A link stays, so that the next write creates the file it names again.
    std::filesystem::path const target = linked_file(files, path).value_or(path);
    if (files.remove(target) != 0 && errno != ENOENT) {
        return false;
    }
    return sync_directory(files, target);
}

}  // namespace corelyn
