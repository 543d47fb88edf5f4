// Plays the click on demand and keeps the audio device closed while the app is silent.
#include "platform/sdl/sdl_sound.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <string>

namespace corelyn {

namespace {

// A device unused this long is closed; reopening it costs a few milliseconds on the next click.
constexpr Uint64 idle_close_ms = 10000;

// ALSA writes to standard error from inside the library when it finds no card, whatever SDL
// asks; the app keeps its own silence about failures, so these go nowhere.
void ignore_alsa(char const*, int, char const*, int, char const*, ...) {}

void quit_audio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

}  // namespace

click_player::click_player(std::filesystem::path sound_file) : file_(std::move(sound_file)) {}

click_player::~click_player() { close(); }

bool click_player::open()
{
    if (device_ != 0) {
        return true;
    }
    if (gave_up_) {
        return false;
    }
    snd_lib_error_set_handler(ignore_alsa);
    if (!audio_subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            gave_up_ = true;
            return false;
        }
        audio_subsystem_ = scoped_quit{quit_audio};
    }
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(file_.string().c_str(), &wav, &buffer, &length) == nullptr) {
        give_up();
        return false;
    }
    SDL_AudioSpec desired = wav;
    desired.samples = 512;
    desired.callback = nullptr;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (device_ == 0) {
        SDL_FreeWAV(buffer);
        give_up();
        return false;
    }
    SDL_AudioCVT cvt{};
    int const needs = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, obtained.format,
                                        obtained.channels, obtained.freq);
    if (needs < 0) {
        SDL_FreeWAV(buffer);
        give_up();
        return false;
    }
    samples_.assign(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    if (needs > 0) {
        cvt.len = static_cast<int>(length);
        samples_.resize(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
        cvt.buf = samples_.data();
        SDL_ConvertAudio(&cvt);
        samples_.resize(static_cast<std::size_t>(cvt.len_cvt));
    }
    return true;
}

void click_player::close()
{
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    // The audio subsystem keeps a device-watching thread of its own; it goes too.
    audio_subsystem_.reset();
}

void click_player::give_up()
{
    close();
    gave_up_ = true;
}

void click_player::play()
{
    if (!open()) {
        return;
    }
    // A click cuts off one still playing, as a second tap on a phone does.
    SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, samples_.data(), static_cast<Uint32>(samples_.size()));
    SDL_PauseAudioDevice(device_, 0);
    last_sound_ms_ = SDL_GetTicks64();
}

void click_player::tick(Uint64 now_ms)
{
    if (device_ == 0) {
        return;
    }
    if (SDL_GetQueuedAudioSize(device_) > 0) {
        last_sound_ms_ = now_ms;
        return;
    }
    SDL_PauseAudioDevice(device_, 1);
    if (now_ms - last_sound_ms_ > idle_close_ms) {
        close();
    }
}

}  // namespace corelyn
