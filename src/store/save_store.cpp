// The save store: keeps the parsed save file in memory and writes it back only when it changed.
#include "store/save_store.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <optional>
#include <system_error>
#include <utility>

#include "store/file_replace.h"
#include "store/ini_text.h"

namespace corelyn {

namespace {

[[maybe_unused]] bool is_plain_name(std::string_view name)
{
    return name.find_first_of("[]=\r\n") == std::string_view::npos;
}

}  // namespace

std::string day_key(double day)
{
    assert(std::isfinite(day) && "a day number must be finite");
    // Rounding first (ties to even, the default rounding mode) and adding zero turns -0.4 into
    // "0" rather than "-0".
    double const whole = std::nearbyint(day) + 0.0;
    // Room for the 309 digits of the largest double and a sign.
    std::array<char, 320> buffer{};
    auto const [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), whole, std::chars_format::fixed, 0);
    assert(error == std::errc{} && "the buffer holds any whole double");
    return std::string(buffer.data(), end);
}

struct save_store::state {
    std::filesystem::path file;
    std::shared_ptr<file_system> files;
    ini_document document;
    // The version of the file the document was read from or last written as; nothing when it is
    // unknown, so the next open reads the file.
    std::optional<file_stamp> loaded;
    // Writes that have not reached the file yet; while any exist the document is newer than the file.
    bool dirty = false;
    bool access_open = false;

    // Re-reads the file if it is not the version the document holds.
    void refresh()
    {
        if (dirty) {
            return;
        }
        std::optional<file_stamp> const current = files->stat(file);
        if (!current || current == loaded) {
            // If the file cannot even be examined, the document read last is still the best guess.
            return;
        }
        if (!current->exists) {
            document.clear();
            loaded = current;
            return;
        }
        std::optional<std::string> const text = read_file(*files, file);
        if (!text) {
            return;
        }
        document = parse_ini(*text);
        loaded = current;
    }

    close_result write_if_dirty()
    {
        if (!dirty) {
            return close_result::unchanged;
        }
        if (!replace_file(*files, file, format_ini(document))) {
            return close_result::failed;
        }
        dirty = false;
        loaded = files->stat(file);
        return close_result::written;
    }
};

store_access::store_access(save_store& store) : store_(&store) {}

store_access::store_access(store_access&& other) noexcept : store_(std::exchange(other.store_, nullptr)) {}

store_access::~store_access()
{
    if (store_ != nullptr) {
        close();
    }
}

double store_access::read_real(std::string_view section, std::string_view key, double fallback) const
{
    assert(store_ != nullptr && "reading through an access that was closed or moved from");
    ini_section const* found_section = store_->state_->document.find(section);
    if (found_section == nullptr) {
        return fallback;
    }
    ini_entry const* entry = found_section->find(key);
    if (entry == nullptr) {
        return fallback;
    }
    return parse_real(entry->value).value_or(fallback);
}

std::string store_access::read_string(std::string_view section, std::string_view key,
                                      std::string_view fallback) const
{
    assert(store_ != nullptr && "reading through an access that was closed or moved from");
    ini_section const* found_section = store_->state_->document.find(section);
    if (found_section == nullptr) {
        return std::string(fallback);
    }
    ini_entry const* entry = found_section->find(key);
    return std::string(entry == nullptr ? fallback : std::string_view(entry->value));
}

void store_access::write_real(std::string_view section, std::string_view key, double value)
{
    assert(store_ != nullptr && "writing through an access that was closed or moved from");
    assert(is_plain_name(section) && "a section name must not hold '[', ']', '=' or a line break");
    assert(is_plain_name(key) && "a key must not hold '[', ']', '=' or a line break");
    assert(std::isfinite(value) && "a stored real must be finite to read back");
    save_store::state& state = *store_->state_;
    state.dirty = state.document.section(section).set(key, format_real(value), false) || state.dirty;
}

void store_access::write_string(std::string_view section, std::string_view key, std::string_view value)
{
    assert(store_ != nullptr && "writing through an access that was closed or moved from");
    assert(is_plain_name(section) && "a section name must not hold '[', ']', '=' or a line break");
    assert(is_plain_name(key) && "a key must not hold '[', ']', '=' or a line break");
    save_store::state& state = *store_->state_;
    state.dirty = state.document.section(section).set(key, value, true) || state.dirty;
}

close_result store_access::close()
{
    if (store_ == nullptr) {
        return close_result::unchanged;
    }
    save_store::state& state = *std::exchange(store_, nullptr)->state_;
    close_result const result = state.write_if_dirty();
    state.access_open = false;
    return result;
}

save_store::save_store(std::filesystem::path directory)
    : save_store(std::move(directory), std::make_shared<posix_file_system>())
{
}

save_store::save_store(std::filesystem::path directory, std::shared_ptr<file_system> files)
    : state_(std::make_unique<state>())
{
    assert(files != nullptr && "the store needs file operations");
    state_->file = std::move(directory) / store_file_name;
    state_->files = std::move(files);
}

save_store::~save_store()
{
    assert(!state_->access_open && "an access is still open as its store goes away");
}

store_access save_store::open()
{
    assert(!state_->access_open && "only one access to the store may be open at a time");
    state_->refresh();
    state_->access_open = true;
    return store_access(*this);
}

bool save_store::remove()
{
    assert(!state_->access_open && "the store cannot be removed while an access is open");
    state& current = *state_;
    current.document.clear();
    current.dirty = false;
    bool const removed = remove_file(*current.files, current.file);
    // After a failed delete the file may still be there, so the next open looks again.
    current.loaded = removed ? std::optional<file_stamp>(file_stamp{}) : std::nullopt;
    return removed;
}

std::filesystem::path const& save_store::file() const { return state_->file; }

}  // namespace corelyn
