// The save store: keeps the parsed save file in memory and writes it back only when it changed.
#include "store/save_store.h"

#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "core/number_text.h"
#include "store/file_replace.h"
#include "store/ini_text.h"

namespace corelyn {

namespace {

[[maybe_unused]] bool is_plain_name(std::string_view name)
{
    return name.find_first_of("[]=\r\n") == std::string_view::npos;
}

}  // namespace

double day_number(double day)
{
    // Adding zero turns the -0 of -0.4 into 0, so its key reads "0" rather than "-0".
    return std::ceil(day) + 0.0;
}

std::string day_key(double day)
{
    assert(std::isfinite(day) && "a day number must be finite");
    // Printed without a fraction, a whole number comes out exactly.
    double const whole = day_number(day);
    // Every key the app writes is a whole number far below 2^63, which the integer form prints alike.
    if (std::fabs(whole) < 9.0e18) {
        return std::to_string(static_cast<long long>(whole));
    }
    // Room for the 309 digits of the largest double and a sign.
    std::array<char, 320> buffer{};
    int const length = std::snprintf(buffer.data(), buffer.size(), "%.0f", whole);
    assert(length > 0 && static_cast<std::size_t>(length) < buffer.size() &&
           "the buffer holds any whole double");
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

struct save_store::state {
    std::filesystem::path file;
    std::filesystem::path lock_file;
    std::shared_ptr<file_system> files;
    save_store::clock now;
    ini_document document;
    // The version of the file the document was read from or last written as; nothing when it is
    // unknown, so the next open reads the file.
    std::optional<file_stamp> loaded;
    // Writes that have not reached the file yet; while any exist the document is newer than the file.
    bool dirty = false;
    // Something is in the file's place that could not be read whole (a FIFO, a device, a file too
    // large, one that failed to read): the document does not hold it, so writing the document over it
    // would lose it. For the rest of the run the store then keeps its changes in memory only.
    bool blocked = false;
    bool access_open = false;
    // Counts the changes of the document; see store_view::generation.
    std::uint64_t generation = 0;
    // The lock a read-write access holds from its read to its close, so that another process's
    // access cannot read between this one's read and write and then write over it; -1 when none.
    int lock = -1;

    void take_lock() { lock = files->lock(lock_file); }

    void release_lock()
    {
        if (lock >= 0) {
            files->close(std::exchange(lock, -1));
        }
    }

    // Re-reads the file if it is not the version the document holds.
    void refresh()
    {
        if (dirty || blocked) {
            return;
        }
        std::optional<file_stamp> const current = files->stat(file);
        if (!current) {
            blocked = true;
            return;
        }
        if (current == loaded) {
            return;
        }
        ++generation;
        if (!current->exists) {
            document.clear();
            loaded = current;
            return;
        }
        // Asking first keeps the store from even opening a device or a FIFO in the file's place.
        if (!current->regular) {
            blocked = true;
            return;
        }
        whole_file read = read_whole_file(*files, file);
        switch (read.what) {
            case whole_file::outcome::read:
                document = parse_ini(std::move(read.contents));
                loaded = read.stamp;
                return;
            case whole_file::outcome::missing:
                document.clear();
                loaded = file_stamp{};
                return;
            case whole_file::outcome::unreadable: blocked = true; return;
        }
    }

    // Only an access that wrote something writes the file: one that changed a value, or one that
    // wrote at all while earlier changes still wait after a failed write. A screen that only reads
    // (a history page reads every frame) thus never turns a full disk into thirty synced write
    // attempts a second, and the next handler that writes brings the file up to date.
    close_result close(bool changed, bool wrote)
    {
        access_open = false;
        close_result const result = write_back(changed, wrote);
        release_lock();
        return result;
    }

    close_result write_back(bool changed, bool wrote)
    {
        if (!changed && !(wrote && dirty)) {
            return close_result::unchanged;
        }
        // Without the lock another access may be between its read and its write: writing now could
        // lose its changes, or it could lose these.
        if (blocked || lock < 0) {
            return close_result::failed;
        }
        if (!replace_file(*files, file, format_ini(document))) {
            return close_result::failed;
        }
        dirty = false;
        loaded = files->stat(file);
        return close_result::written;
    }

    [[nodiscard]] std::optional<std::string_view> find(std::string_view section, std::string_view key) const
    {
        return document.find(section, key);
    }

    // Returns whether the stored text changed.
    bool set(std::string_view section, std::string_view key, std::string_view value, bool quoted)
    {
        assert(is_plain_name(section) && "a section name must not hold '[', ']', '=' or a line break");
        assert(is_plain_name(key) && "a key must not hold '[', ']', '=' or a line break");
        bool const changed = document.set(section, key, value, quoted);
        dirty = dirty || changed;
        generation += changed ? 1 : 0;
        return changed;
    }
};

store_view::store_view(save_store& store) : store_(&store) {}

store_view::store_view(store_view&& other) noexcept : store_(std::exchange(other.store_, nullptr)) {}

store_view::~store_view() { close(); }

save_store& store_view::store() const
{
    assert(store_ != nullptr && "using an access that was closed or moved from");
    return *store_;
}

save_store* store_view::release() { return std::exchange(store_, nullptr); }

void store_view::close()
{
    if (save_store* owner = release()) {
        owner->state_->close(false, false);
    }
}

double store_view::read_real(std::string_view section, std::string_view key, double fallback) const
{
    std::optional<std::string_view> const value = store().state_->find(section, key);
    if (!value) {
        return fallback;
    }
    return parse_real(*value).value_or(fallback);
}

std::string store_view::read_string(std::string_view section, std::string_view key,
                                    std::string_view fallback) const
{
    return std::string(store().state_->find(section, key).value_or(fallback));
}

std::uint64_t store_view::generation() const { return store().state_->generation; }

double store_view::read(keys::real const& key) const
{
    return read_real(key.section, key.name, key.fallback);
}

date_time store_view::read(keys::clock_time const& key) const
{
    if (std::optional<std::string_view> const text = store().state_->find(key.section, key.name)) {
        if (auto const value = parse_real(*text)) {
            return *value;
        }
    }
    save_store::clock const& now = store().state_->now;
    assert(now && "a store that reads a date-time key needs a clock for its default");
    return now();
}

std::string store_view::read(keys::day_text const& key, double day) const
{
    return read_string(key.section, day_key(day), key.fallback);
}

double store_view::read(keys::day_real const& key, double day) const
{
    return read_real(key.section, day_key(day), key.fallback);
}

store_access::~store_access() { close(); }

void store_access::write_real(std::string_view section, std::string_view key, double value)
{
    assert(std::isfinite(value) && "a stored real must be finite to read back");
    wrote_ = true;
    changed_ = store().state_->set(section, key, format_real(value), false) || changed_;
}

void store_access::write_string(std::string_view section, std::string_view key, std::string_view value)
{
    wrote_ = true;
    changed_ = store().state_->set(section, key, value, true) || changed_;
}

void store_access::write(keys::real const& key, double value) { write_real(key.section, key.name, value); }

void store_access::write(keys::clock_time const& key, date_time value)
{
    write_real(key.section, key.name, value);
}

void store_access::write(keys::day_text const& key, double day, std::string_view text)
{
    write_string(key.section, day_key(day), text);
}

void store_access::write(keys::day_real const& key, double day, double value)
{
    write_real(key.section, day_key(day), value);
}

close_result store_access::close()
{
    save_store* owner = release();
    if (owner == nullptr) {
        return close_result::unchanged;
    }
    bool const wrote = std::exchange(wrote_, false);
    return owner->state_->close(std::exchange(changed_, false), wrote);
}

store_view store_reader::open() const { return store_.view(); }

save_store::save_store(std::filesystem::path directory, clock now)
    : save_store(std::move(directory), std::make_shared<posix_file_system>(), std::move(now))
{
}

save_store::save_store(std::filesystem::path directory, std::shared_ptr<file_system> files, clock now)
    : state_(std::make_unique<state>())
{
    assert(files != nullptr && "the store needs file operations");
    state_->file = directory / store_file_name;
    state_->lock_file = std::move(directory) / store_lock_name;
    state_->files = std::move(files);
    state_->now = std::move(now);
}

save_store::~save_store()
{
    assert(!state_->access_open && "an access is still open as its store goes away");
}

store_access save_store::open()
{
    assert(!state_->access_open && "only one access to the store may be open at a time");
    state_->take_lock();
    state_->refresh();
    state_->access_open = true;
    return store_access(*this);
}

store_view save_store::view()
{
    assert(!state_->access_open && "only one access to the store may be open at a time");
    state_->refresh();
    state_->access_open = true;
    return store_view(*this);
}

bool save_store::remove()
{
    assert(!state_->access_open && "the store cannot be removed while an access is open");
    state& current = *state_;
    // Without the lock another access may be about to write the file back; nothing is deleted.
    current.take_lock();
    if (current.lock < 0) {
        return false;
    }
    current.document.clear();
    current.dirty = false;
    ++current.generation;
    bool const removed = remove_file(*current.files, current.file);
    current.release_lock();
    // Once the unreadable file is gone (the user asked for everything to go), a new one may be written.
    // After a failed delete the file may still be there, so the next open looks again.
    if (removed) {
        current.blocked = false;
        current.loaded = file_stamp{};
    } else {
        current.loaded = std::nullopt;
    }
    return removed;
}

std::filesystem::path const& save_store::file() const { return state_->file; }

bool save_store::access_open() const { return state_->access_open; }

}  // namespace corelyn
