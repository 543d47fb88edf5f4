// The app's sounds: played through SDL's audio queue, with the device open only while it is needed.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/platform.h"
#include "platform/sdl/sdl_handles.h"

namespace corelyn {

// Opens the audio device at the first sound, not at start, and closes it again after a while of
// silence, so an idle app has no audio thread waking it and starts sooner. A sound that starts
// while another still plays is mixed into it, so a click never cuts the rest's chime short. No
// device means silence, and a missing sound file silences that sound alone: nothing is reported,
// and ALSA's own complaints on machines without a sound card are kept quiet too.
class sound_player {
public:
    explicit sound_player(std::filesystem::path asset_dir);
    sound_player(sound_player const&) = delete;
    sound_player& operator=(sound_player const&) = delete;
    ~sound_player();

    void play(sound s);
    // Called once a frame: pauses a drained device and closes it once it has been silent a while.
    void tick(Uint64 now_ms);

    bool device_open() const { return device_ != 0; }
    // Bytes waiting to be played, in the device's format.
    std::uint32_t queued_bytes() const;

private:
    static constexpr std::size_t sound_count = 2;
    static_assert(static_cast<std::size_t>(sound::snd_rest_over) + 1 == sound_count, "a buffer per sound");

    bool open();
    void close();

    std::filesystem::path dir_;
    bool gave_up_ = false;  // the audio system cannot be had on this run
    scoped_quit audio_subsystem_;
    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec format_{};
    std::array<std::vector<Uint8>, sound_count> samples_;  // each sound in the device's own format
    std::vector<Uint8> queued_;  // what was queued last, whose unplayed end a new sound mixes into
    Uint64 last_sound_ms_ = 0;
};

}  // namespace corelyn
