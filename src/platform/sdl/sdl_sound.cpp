// Plays the app's sounds on demand, mixed where they meet, and keeps the audio device closed while
// the app is silent.
#include "platform/sdl/sdl_sound.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdarg>
#include <string>

namespace corelyn {

namespace {

// A device unused this long is closed; reopening it costs a few milliseconds on the next sound.
constexpr Uint64 idle_close_ms = 10000;

// ALSA writes to standard error from inside the library when it finds no card, whatever SDL
// asks; the app keeps its own silence about failures, so these go nowhere.
void ignore_alsa(char const*, int, char const*, int, char const*, ...) {}

void quit_audio() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

// The sound file's samples converted to the device's format; empty if it cannot be had.
std::vector<Uint8> load(std::filesystem::path const& file, SDL_AudioSpec const& device)
{
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &length) == nullptr) {
        return {};
    }
    SDL_AudioCVT cvt{};
    int const needs =
        SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, device.format, device.channels, device.freq);
    if (needs < 0) {
        SDL_FreeWAV(buffer);
        return {};
    }
    std::vector<Uint8> samples(buffer, buffer + length);
    SDL_FreeWAV(buffer);
    if (needs > 0) {
        cvt.len = static_cast<int>(length);
        samples.resize(static_cast<std::size_t>(length) * static_cast<std::size_t>(cvt.len_mult));
        cvt.buf = samples.data();
        if (SDL_ConvertAudio(&cvt) != 0) {
            return {};
        }
        samples.resize(static_cast<std::size_t>(cvt.len_cvt));
    }
    return samples;
}

// The file each sound is played from, in the asset directory.
char const* sound_file(sound s)
{
    switch (s) {
        case sound::snd_click: return "snd_click.wav";
        case sound::snd_rest_over: return "snd_rest_over.wav";
    }
    return "";
}

}  // namespace

sound_player::sound_player(std::filesystem::path asset_dir) : dir_(std::move(asset_dir)) {}

sound_player::~sound_player() { close(); }

bool sound_player::open()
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
    // The format the sounds are made in; a device that wants another gets them converted.
    SDL_AudioSpec desired{};
    desired.freq = 44100;
    desired.format = AUDIO_S16SYS;
    desired.channels = 1;
    desired.samples = 512;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &desired, &format_, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (device_ == 0) {
        close();
        gave_up_ = true;
        return false;
    }
    bool any = false;
    for (std::size_t i = 0; i < sound_count; ++i) {
        samples_[i] = load(dir_ / sound_file(static_cast<sound>(i)), format_);
        any = any || !samples_[i].empty();
    }
    if (!any) {
        close();
        gave_up_ = true;
        return false;
    }
    queued_.clear();
    return true;
}

void sound_player::close()
{
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    // The audio subsystem keeps a device-watching thread of its own; it goes too.
    audio_subsystem_.reset();
}

std::uint32_t sound_player::queued_bytes() const { return device_ == 0 ? 0 : SDL_GetQueuedAudioSize(device_); }

void sound_player::play(sound s)
{
    if (!open()) {
        return;
    }
    std::vector<Uint8> const& fresh = samples_[static_cast<std::size_t>(s)];
    if (fresh.empty()) {
        return;
    }
    // What is still queued is the end of what was queued last; the new sound is mixed into it and
    // the sum queued in its place. The lock keeps the device from playing on in between.
    SDL_LockAudioDevice(device_);
    std::size_t const unplayed = std::min<std::size_t>(SDL_GetQueuedAudioSize(device_), queued_.size());
    std::vector<Uint8> mixed(queued_.end() - static_cast<std::ptrdiff_t>(unplayed), queued_.end());
    mixed.resize(std::max(mixed.size(), fresh.size()), format_.silence);
    SDL_MixAudioFormat(mixed.data(), fresh.data(), format_.format, static_cast<Uint32>(fresh.size()),
                       SDL_MIX_MAXVOLUME);
    SDL_ClearQueuedAudio(device_);
    SDL_QueueAudio(device_, mixed.data(), static_cast<Uint32>(mixed.size()));
    SDL_UnlockAudioDevice(device_);
    queued_ = std::move(mixed);
    SDL_PauseAudioDevice(device_, 0);
    last_sound_ms_ = SDL_GetTicks64();
}

void sound_player::tick(Uint64 now_ms)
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
