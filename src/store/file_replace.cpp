// POSIX file operations, and the read and crash-safe replace built on the file_system interface.
#include "store/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    return file_stamp{true,
                      static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino),
                      static_cast<std::int64_t>(status.st_size),
                      static_cast<std::int64_t>(status.st_mtim.tv_sec),
                      static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

int posix_file_system::open_for_reading(std::filesystem::path const& path)
{
    return open_retrying(path, O_RDONLY);
}

int posix_file_system::open_for_writing(std::filesystem::path const& path)
{
    return open_retrying(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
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

std::optional<std::string> read_file(file_system& files, std::filesystem::path const& path)
{
    file_handle handle(files, files.open_for_reading(path));
    if (!handle.is_open()) {
        return std::nullopt;
    }
    std::string contents;
    std::size_t filled = 0;
    while (true) {
        if (contents.size() - filled < 4096) {
            contents.resize(contents.size() < 4096 ? 8192 : contents.size() * 2);
        }
        ssize_t const got = files.read(handle.get(), contents.data() + filled, contents.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    contents.resize(filled);
    return contents;
}

std::filesystem::path temporary_path_for(std::filesystem::path const& path)
{
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    return temporary;
}

bool replace_file(file_system& files, std::filesystem::path const& path, std::string_view contents)
{
    std::filesystem::path const temporary = temporary_path_for(path);
    bool written = false;
    {
        file_handle handle(files, files.open_for_writing(temporary));
        if (!handle.is_open()) {
            // A failed open may still have created the file.
            files.remove(temporary);
            return false;
        }
        written = write_all(files, handle.get(), contents) && files.sync(handle.get()) == 0;
        written = handle.close() && written;
    }
    if (!written || files.rename(temporary, path) != 0) {
        files.remove(temporary);
        return false;
    }
    return sync_directory(files, path);
}

bool remove_file(file_system& files, std::filesystem::path const& path)
{
    if (files.remove(path) != 0 && errno != ENOENT) {
        return false;
    }
    return sync_directory(files, path);
}

}  // namespace corelyn
