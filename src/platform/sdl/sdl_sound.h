// The click sound: played through SDL's audio queue, with the device open only while it is needed.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <vector>

#include "platform/sdl/sdl_handles.h"

namespace corelyn {

// Opens the audio device at the first click, not at start, and closes it again after a while of
// silence, so an idle app has no audio thread waking it and starts sooner. No device, or no
// sound file, means silence: nothing is reported, and ALSA's own complaints on machines without
// a sound card are kept quiet too.
class click_player {
public:
    explicit click_player(std::filesystem::path sound_file);
    click_player(click_player const&) = delete;
    click_player& operator=(click_player const&) = delete;
    ~click_player();

    void play();
    // Called once a frame: pauses a drained device and closes it once it has been silent a while.
    void tick(Uint64 now_ms);

    bool device_open() const { return device_ != 0; }

private:
    bool open();
    void close();
    void give_up();

    std::filesystem::path file_;
    bool gave_up_ = false;  // the audio system or the sound cannot be had on this run
    scoped_quit audio_subsystem_;
    SDL_AudioDeviceID device_ = 0;
    std::vector<Uint8> samples_;  // the click in the device's own format
    Uint64 last_sound_ms_ = 0;
};

}  // namespace corelyn
