// The idle benchmark's floors: the least a 30 fps SDL window can do to show what the app shows.
//   floor_loop still W H   presents once, then only polls events and sleeps to the beat
//   floor_loop area W H    as still, and every 8th frame shows the next of four prepared pictures
//                          in one square the size of the main menu's turning icon (200 canvas
//                          units, scaled as the app scales its 640-unit canvas into W)
// Both draw into the window's own surface, as SDL's software renderer does, and send only what
// changed. The moment of the first present is printed as it happens, and on quit the frame counts.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr int canvas_width = 640;
constexpr int icon_units = 200;
constexpr long icon_period = 8;

long long monotonic_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now().time_since_epoch()).count();
}

// One absolute sleep on the monotonic clock, which the steady clock reads, as the app sleeps.
void sleep_until(clock_type::time_point deadline)
{
    auto const since = deadline.time_since_epoch();
    auto const whole = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec const at{whole.count(),
                      std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole).count()};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

int fail(char const* what)
{
    std::fprintf(stderr, "floor_loop: %s: %s\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: floor_loop still|area WIDTH HEIGHT\n");
        return 2;
    }
    std::string_view const mode = argv[1];
    bool const animate = mode == "area";
    int const width = std::atoi(argv[2]);
    int const height = std::atoi(argv[3]);
    if ((!animate && mode != "still") || width <= 0 || height <= 0) {
        std::fprintf(stderr, "usage: floor_loop still|area WIDTH HEIGHT\n");
        return 2;
    }

    // Without this SDL would upload the surface to a GPU texture on every update.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return fail("SDL_Init");
    }
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        return fail("SDL_CreateWindow");
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) {
        return fail("SDL_GetWindowSurface");
    }
    int const side = std::max(1, icon_units * width / canvas_width);
    // Four pictures in the window's pixel format, so showing one is a plain copy.
    std::array<SDL_Surface*, 4> pictures{};
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        pictures[i] = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, surface->format->format);
        if (pictures[i] == nullptr) {
            return fail("SDL_CreateRGBSurfaceWithFormat");
        }
        auto const shade = static_cast<Uint8>(0x40 + 0x30 * i);
        SDL_FillRect(pictures[i], nullptr, SDL_MapRGB(pictures[i]->format, 0x14, shade, 0x7A));
    }
    SDL_Rect const spot{(surface->w - side) / 2, surface->h / 4, side, side};

    auto const paint_all = [&] {
        surface = SDL_GetWindowSurface(window);
        if (surface != nullptr) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xF4, 0xF2, 0xEE));
            SDL_UpdateWindowSurface(window);
        }
    };
    paint_all();
    std::printf("first_present %lld\n", monotonic_ns());
    std::fflush(stdout);

    auto const period = std::chrono::duration_cast<clock_type::duration>(std::chrono::seconds(1)) / 30;
    auto const began = clock_type::now();
    auto deadline = began;
    long frames = 0;
    long late = 0;
    long redraws = 1;
    // Lateness is counted apart from start-up, after the first three seconds.
    constexpr long settling_frames = 90;
    long late_when_settled = 0;
    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                running = false;
            } else if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                         event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
                paint_all();
                ++redraws;
            }
        }
        if (animate && frames % icon_period == icon_period - 1 && surface != nullptr) {
            SDL_Rect target = spot;
            SDL_BlitSurface(pictures[static_cast<std::size_t>(frames / icon_period) % pictures.size()], nullptr,
                            surface, &target);
            SDL_UpdateWindowSurfaceRects(window, &spot, 1);
            ++redraws;
        }
        ++frames;
        if (frames == settling_frames) {
            late_when_settled = late;
        }
        deadline += period;
        auto const now = clock_type::now();
        if (now >= deadline) {
            if (now - deadline > period) {
                ++late;
                deadline = now;
            }
        } else {
            sleep_until(deadline);
        }
    }
    std::printf("frames %ld late %ld late_after_3s %ld redraws %ld seconds %.3f\n", frames, late,
                late - late_when_settled, redraws, std::chrono::duration<double>(clock_type::now() - began).count());
    for (SDL_Surface* picture : pictures) {
        SDL_FreeSurface(picture);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
