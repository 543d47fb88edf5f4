// The save store: "savedata.ini" held parsed in memory, read and written in short accesses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/date_time.h"
#include "store/keys.h"

namespace corelyn {

class file_system;
class save_store;

inline constexpr std::string_view store_file_name = "savedata.ini";
// Beside the save file: each read-write access holds a lock on it from its read to its close.
inline constexpr std::string_view store_lock_name = "savedata.ini.lock";

// The whole day number that a stored number stands for, wherever it is used: the key of a day, the
// rows of the history and the count of days shown. A fraction rounds up, so that with "Day" = D the
// days counted so far lie below D and a new day's key, day_number(D), is never one of theirs.
double day_number(double day);

// The key of a training day: day_number(day) in plain decimal at any size, no exponent, no fraction.
std::string day_key(double day);

enum class close_result {
    unchanged,  // this access changed nothing, so nothing was written
    written,    // the file on disk now holds every write
    // The old file is untouched; the changes stay in memory for the next changing close. A file that
    // exists but could not be read whole is never written over in the run: every close that would
    // write it fails.
    failed,
};

// A read-only access to the store: open, a few reads, close, all within one handler. Draw handlers
// get only this, so drawing can never write the file. Destroying a view that was not closed closes it.
class store_view {
public:
    store_view(store_view&& other) noexcept;
    store_view& operator=(store_view&&) = delete;
    store_view(store_view const&) = delete;
    store_view& operator=(store_view const&) = delete;
    ~store_view();

    // Every read yields the key's default where the section or key is missing or unreadable.
    [[nodiscard]] double read(keys::real const& key) const;
    [[nodiscard]] date_time read(keys::clock_time const& key) const;
    [[nodiscard]] std::string read(keys::day_text const& key, double day) const;
    [[nodiscard]] double read(keys::day_real const& key, double day) const;

    // Reads by section and key name, for tools and tests that look at the file as INI text.
    [[nodiscard]] double read_real(std::string_view section, std::string_view key, double fallback) const;
    [[nodiscard]] std::string read_string(std::string_view section, std::string_view key,
                                          std::string_view fallback) const;

    // Changes whenever what the store holds may have changed (the file read anew, a write, a
    // removal), so that a reader may keep what it read for as long as this stays the same.
    [[nodiscard]] std::uint64_t generation() const;

    void close();

protected:
    friend class save_store;
    explicit store_view(save_store& store);
    [[nodiscard]] save_store& store() const;
    // Ends the access; returns the store it belonged to, or nothing if it had ended already.
    save_store* release();

private:
    save_store* store_;
};

// A read-write access: a view that can also write. Its close writes the file if it changed anything.
class store_access : public store_view {
public:
    store_access(store_access&& other) noexcept = default;
    ~store_access();

    void write(keys::real const& key, double value);
    void write(keys::clock_time const& key, date_time value);
    // Line breaks and other control characters in text are written as blanks, so a value can
    // never start a line or a section of its own.
    void write(keys::day_text const& key, double day, std::string_view text);
    void write(keys::day_real const& key, double day, double value);

    void write_real(std::string_view section, std::string_view key, double value);
    void write_string(std::string_view section, std::string_view key, std::string_view value);

    close_result close();

private:
    friend class save_store;
    explicit store_access(save_store& store) : store_view(store) {}
    bool changed_ = false;  // a write changed a stored text
    bool wrote_ = false;    // a write was made at all
};

// What draw handlers may do with the store: open a read-only view.
class store_reader {
public:
    explicit store_reader(save_store& store) : store_(store) {}
    [[nodiscard]] store_view open() const;

private:
    save_store& store_;
};

class save_store {
public:
    using clock = std::function<date_time()>;

    // The store keeps "savedata.ini" in directory, which must exist. The clock gives the default of
    // keys whose default is the current date-time. Another process may write the file too: every open
    // reads what it last wrote, unless this store holds changes it could not write yet. A read-write
    // access holds the lock file from its open to its close, so accesses of several processes run one
    // after the other; an access that cannot have the lock within a few seconds fails as a failed
    // write does.
    explicit save_store(std::filesystem::path directory, clock now = {});
    // The same, with the file operations given (tests inject failures through this).
    save_store(std::filesystem::path directory, std::shared_ptr<file_system> files, clock now = {});
    save_store(save_store const&) = delete;
    save_store& operator=(save_store const&) = delete;
    ~save_store();

    // Each asserts that no other access is open.
    [[nodiscard]] store_access open();
    [[nodiscard]] store_view view();
    // Deletes "savedata.ini" (where it is a link, the file the link names); every read yields its
    // default afterwards. Where the lock cannot be had, nothing changes and it fails. Asserts no access
    // is open.
    bool remove();

    [[nodiscard]] std::filesystem::path const& file() const;
    // Whether an access is open; between two handlers none ever is.
    [[nodiscard]] bool access_open() const;

private:
    friend class store_view;
    friend class store_access;
    struct state;
    std::unique_ptr<state> state_;
};

}  // namespace corelyn
