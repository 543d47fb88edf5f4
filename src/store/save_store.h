// The save store: "savedata.ini" held parsed in memory, read and written in short accesses.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace corelyn {

class file_system;
class save_store;

inline constexpr std::string_view store_file_name = "savedata.ini";

// Sections and keys, spelled as the file has them (names are case-sensitive).
namespace keys {
inline constexpr std::string_view save1 = "save1";
inline constexpr std::string_view date = "Date";
inline constexpr std::string_view dailytotal = "Dailytotal";
inline constexpr std::string_view progress = "Progress";
inline constexpr std::string_view total = "Total";
inline constexpr std::string_view day = "Day";
inline constexpr std::string_view nextworkout = "Nextworkout";
inline constexpr std::string_view firsttime = "Firsttime";
}  // namespace keys

// The key of a training day: its number in plain decimal at any size, no exponent, no fraction.
std::string day_key(double day);

enum class close_result {
    unchanged,  // nothing was changed, nothing was written
    written,    // the file on disk now holds every write
    failed,     // the old file is untouched; the changes stay in memory and the next close retries
};

// One access to the store: open, a few reads and writes, close, all within one handler.
// Destroying an access that was not closed closes it.
class store_access {
public:
    store_access(store_access&& other) noexcept;
    store_access& operator=(store_access&&) = delete;
    store_access(store_access const&) = delete;
    store_access& operator=(store_access const&) = delete;
    ~store_access();

    // A missing section or key, or a real that does not read as a finite number, yields fallback.
    [[nodiscard]] double read_real(std::string_view section, std::string_view key, double fallback) const;
    [[nodiscard]] std::string read_string(std::string_view section, std::string_view key,
                                          std::string_view fallback) const;
    void write_real(std::string_view section, std::string_view key, double value);
    // Line breaks and other control characters in value are written as blanks, so a value can
    // never start a line or a section of its own.
    void write_string(std::string_view section, std::string_view key, std::string_view value);

    close_result close();

private:
    friend class save_store;
    explicit store_access(save_store& store);
    save_store* store_;
};

class save_store {
public:
    // The store keeps "savedata.ini" in directory, which must exist.
    explicit save_store(std::filesystem::path directory);
    // The same, with the file operations given (tests inject failures through this).
    save_store(std::filesystem::path directory, std::shared_ptr<file_system> files);
    save_store(save_store const&) = delete;
    save_store& operator=(save_store const&) = delete;
    ~save_store();

    // Asserts that no other access is open.
    [[nodiscard]] store_access open();
    // Deletes "savedata.ini"; every read yields its default afterwards. Asserts no access is open.
    bool remove();

    [[nodiscard]] std::filesystem::path const& file() const;

private:
    friend class store_access;
    struct state;
    std::unique_ptr<state> state_;
};

}  // namespace corelyn
