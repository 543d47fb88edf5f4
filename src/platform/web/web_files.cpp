// File operations over one stored file and a few files in memory, failing as POSIX calls fail.
#include "platform/web/web_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace corelyn {

namespace {

// What the store makes of a missing permission: a file private to its owner.
constexpr std::uint32_t private_file = 0600;
// The stored file's inode; files in memory count up from the next one.
constexpr std::uint64_t stored_inode = 1;

// Lets a caller set errno and return -1 in one expression, which is how the int and ssize_t calls
// below fail.
int failing(int error)
{
    errno = error;
    return -1;
}

// The version is stored as the modification time, so new bytes of the same length still give a
// different stamp. Files in memory pass 0 and differ by inode and size only.
file_stamp regular_stamp(std::uint64_t inode, std::size_t size, std::uint64_t version)
{
    file_stamp stamp;
    stamp.exists = true;
    stamp.regular = true;
    stamp.device = 1;
    stamp.inode = inode;
    stamp.size = static_cast<std::int64_t>(size);
    stamp.modified_seconds = static_cast<std::int64_t>(version);
    stamp.permissions = private_file;
    return stamp;
}

}  // namespace

// The path is normalised once here and each name again in the calls, so "./a" and "a" compare
// equal as strings. Nothing is resolved against a current directory: a relative and an absolute
// spelling stay two names.
browser_file_system::browser_file_system(std::filesystem::path path, std::unique_ptr<stored_file> stored)
    : path_(path.lexically_normal().string()), stored_(std::move(stored))
{
}

stored_file::contents const& browser_file_system::kept()
{
    // The version is taken before the read. Should the file change in between, the older number is
    // kept and the next call reads again instead of holding stale bytes as current.
    std::uint64_t const version = stored_->version();
    // An empty kept_version_ is unequal to every number, so the first call always reads.
    if (kept_version_ != version) {
        kept_ = stored_->read();
        kept_version_ = version;
    }
    return kept_;
}

// Called only after kept() has reported the file as found, so kept_version_ holds a value by then.
file_stamp browser_file_system::stamp_of_kept()
{
    return regular_stamp(stored_inode, kept().bytes.size(), *kept_version_);
}

int browser_file_system::add(open_file opened)
{
    // Numbers only grow and are not reused after close, so a stale descriptor fails with EBADF
    // instead of reaching a newer file.
    int const descriptor = next_descriptor_++;
    open_.emplace(descriptor, std::move(opened));
    return descriptor;
}

// The pointer stays good while other descriptors come and go, because map entries do not move;
// closing this descriptor ends it.
browser_file_system::open_file* browser_file_system::find(int descriptor)
{
    auto const found = open_.find(descriptor);
    return found == open_.end() ? nullptr : &found->second;
}

// A missing file is a successful answer, a stamp whose exists is not set. Nothing is returned only
// when the store refuses the read, with EIO in errno.
std::optional<file_stamp> browser_file_system::stat(std::filesystem::path const& path)
{
    std::string const name = path.lexically_normal().string();
    if (name == path_) {
        switch (kept().what) {
            case stored_file::status::found: return stamp_of_kept();
            case stored_file::status::missing: return file_stamp{};
            case stored_file::status::refused: errno = EIO; return std::nullopt;
        }
    }
    if (auto const found = memory_.find(name); found != memory_.end()) {
        return regular_stamp(found->second.inode, found->second.bytes.size(), 0);
    }
    return file_stamp{};
}

std::optional<file_stamp> browser_file_system::stat_open(int descriptor)
{
    open_file const* opened = find(descriptor);
    if (opened == nullptr) {
        errno = EBADF;
        return std::nullopt;
    }
    // This is the stamp taken at opening; it does not follow later changes to the file.
    return opened->stamp;
}

// The descriptor gets its own copy of the bytes, so a reader keeps seeing the file as it was at
// opening even when a rename replaces it or a remove drops it.
int browser_file_system::open_for_reading(std::filesystem::path const& path)
{
    std::string const name = path.lexically_normal().string();
    if (name == path_) {
        stored_file::contents const& contents = kept();
        switch (contents.what) {
            case stored_file::status::found:
                return add(open_file{name, contents.bytes, 0, false, stamp_of_kept()});
            case stored_file::status::missing: return failing(ENOENT);
            case stored_file::status::refused: return failing(EIO);
        }
    }
    auto const found = memory_.find(name);
    if (found == memory_.end()) {
        return failing(ENOENT);
    }
    file_stamp const stamp = regular_stamp(found->second.inode, found->second.bytes.size(), 0);
    return add(open_file{name, found->second.bytes, 0, false, stamp});
}

int browser_file_system::create_exclusive(std::filesystem::path const& path, std::uint32_t)
{
    std::string const name = path.lexically_normal().string();
    // The stored file can't be created here in either case. A refused store counts as existing,
    // since only missing gives EACCES.
    if (name == path_) {
        // The store only ever creates temporary files; the saved file is made by renaming one.
        return failing(kept().what == stored_file::status::missing ? EACCES : EEXIST);
    }
    if (memory_.contains(name)) {
        return failing(EEXIST);
    }
    // A name created again after a remove gets a new inode, so the two files can be told apart by
    // their stamps.
    std::uint64_t const inode = next_inode_++;
    memory_.emplace(name, memory_file{{}, inode});
    return add(open_file{name, {}, 0, true, regular_stamp(inode, 0, 0)});
}

int browser_file_system::set_permissions(int descriptor, std::uint32_t)
{
    return find(descriptor) == nullptr ? failing(EBADF) : 0;
}

int browser_file_system::open_in_place(std::filesystem::path const&) { return failing(EACCES); }

// Fails as readlink does on something that is not a link: EINVAL for an existing file, ENOENT
// otherwise. The ENOENT also replaces the EIO that stat() leaves for a refused store.
std::optional<std::string> browser_file_system::read_link(std::filesystem::path const& path)
{
    std::optional<file_stamp> const stamp = stat(path);
    errno = stamp && stamp->exists ? EINVAL : ENOENT;
    return std::nullopt;
}

// Only a descriptor is handed out. No file enters memory_, so the lock's path still reads as
// missing, and close() is all it takes to let go.
int browser_file_system::lock(std::filesystem::path const& path)
{
    return add(open_file{path.lexically_normal().string(), {}, 0, false, file_stamp{}});
}

int browser_file_system::open_directory(std::filesystem::path const& path)
{
    file_stamp directory;
    directory.exists = true;
    return add(open_file{path.lexically_normal().string(), {}, 0, false, directory});
}

ssize_t browser_file_system::read(int descriptor, char* data, std::size_t size)
{
    open_file* opened = find(descriptor);
    if (opened == nullptr || opened->writing) {
        return failing(EBADF);
    }
    // The offset never passes the end, so the subtraction can't wrap. With 10 bytes and the offset
    // at 8, a read of 4 copies 2, and the next one returns 0 for the end of the file.
    std::size_t const count = std::min(size, opened->bytes.size() - opened->offset);
    std::memcpy(data, opened->bytes.data() + opened->offset, count);
    opened->offset += count;
    return static_cast<ssize_t>(count);
}

ssize_t browser_file_system::write(int descriptor, char const* data, std::size_t size)
{
    open_file* opened = find(descriptor);
    if (opened == nullptr || !opened->writing) {
        return failing(EBADF);
    }
    // Looked up by path on every write, because the entry in memory_, not the descriptor's own
    // bytes, is what stat() and rename() see.
    auto const file = memory_.find(opened->path);
    if (file == memory_.end()) {
        // Removed while open: the writes go nowhere, as to an unlinked file.
        return static_cast<ssize_t>(size);
    }
    file->second.bytes.append(data, size);
    return static_cast<ssize_t>(size);
}

int browser_file_system::sync(int descriptor) { return find(descriptor) == nullptr ? failing(EBADF) : 0; }

int browser_file_system::close(int descriptor) { return open_.erase(descriptor) == 0 ? failing(EBADF) : 0; }

int browser_file_system::rename(std::filesystem::path const& from, std::filesystem::path const& to)
{
    std::string const source = from.lexically_normal().string();
    std::string const target = to.lexically_normal().string();
    auto const found = memory_.find(source);
    if (found == memory_.end()) {
        // The saved file itself is never renamed away; only temporary files are.
        return failing(source == path_ ? EXDEV : ENOENT);
    }
    if (target == path_) {
        // The store is written before anything in memory changes, so a refused write leaves both
        // the old file and the temporary one as they were.
        if (!stored_->write(found->second.bytes)) {
            return failing(ENOSPC);
        }
        // The bytes just written become the kept copy under the new version, which spares reading
        // them back. They are moved out before erase() destroys their entry.
        kept_ = stored_file::contents{stored_file::status::found, std::move(found->second.bytes)};
        kept_version_ = stored_->version();
        memory_.erase(found);
        return 0;
    }
    // Taking the file out before putting it back makes a rename onto its own name keep the file;
    // erasing last would lose it. The file keeps its inode and replaces whatever the target held.
    memory_file moved = std::move(found->second);
    memory_.erase(found);
    memory_.insert_or_assign(target, std::move(moved));
    return 0;
}

int browser_file_system::remove(std::filesystem::path const& path)
{
    std::string const name = path.lexically_normal().string();
    if (name == path_) {
        // Asked first because the store's remove() also succeeds where nothing was, while the
        // caller expects ENOENT then.
        if (kept().what == stored_file::status::missing) {
            return failing(ENOENT);
        }
        if (!stored_->remove()) {
            return failing(EIO);
        }
        kept_ = stored_file::contents{};
        kept_version_ = stored_->version();
        return 0;
    }
    return memory_.erase(name) == 0 ? failing(ENOENT) : 0;
}

}  // namespace corelyn
