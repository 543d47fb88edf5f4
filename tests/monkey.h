// The monkey soak: a seeded stream of presses, waits, dialog answers and advert statuses driven
// through a replay session, with the app's invariants checked after every frame and every event,
// and a failing run cut down to the shortest replay script that still shows its fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/replay/replay_driver.h"
#include "platform/replay/replay_script.h"

namespace corelyn::soak {

using replay::command;

// An invariant of the caller's own, asked after every event: nothing while it holds.
using extra_check = std::function<std::optional<std::string>(replay::session const&)>;

struct fault {
    std::size_t event;      // the index of the event after which an invariant first failed
    std::string invariant;  // which one, the same however the fault was reached
    std::string detail;     // the values that broke it
};

struct soak_figures {
    long events = 0;
    long frames = 0;
    long store_writes = 0;  // times the save file was found replaced or removed after an event
    long resets = 0;
    double most_days = 0;                       // the highest "Day" the file held
    std::map<std::string, long> screens_shown;  // creations per screen kind
};

struct run_result {
    std::optional<fault> failure;
    std::vector<command> events;  // every event run, the failing one last
    soak_figures figures;
};

// Runs count events chosen by seed from a first launch on a fresh store in a directory of its own.
// Stops at the first fault.
run_result soak(std::uint32_t seed, long count, extra_check const& extra = {});

// Runs the events from a first launch on a fresh store; nothing if every invariant held. An answer
// or cancel with no dialog open counts as no fault, so a cut that loses the dialog is not taken.
std::optional<fault> replay_events(std::span<command const> events, extra_check const& extra = {});

// The shortest list found, by removing events and shortening waits, whose replay still breaks the
// same invariant. Stops shrinking once about max_events events have been replayed.
std::vector<command> shrink(std::vector<command> events, std::string const& invariant,
                            extra_check const& extra = {}, long max_events = 20'000'000);

// The events as a replay script that starts from the soak's clock, one line each.
std::string script_of(std::span<command const> events);

}  // namespace corelyn::soak
