// The yardstick for the idle benchmark: a bare SDL2 program that only clears and presents a
// 640 x 960 window at 30 fps, paced and reporting like the app.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

// Opens a window and an accelerated renderer, then repeats one pass until a quit event: drain
// events, clear, present, count, wait for the beat. Deadlines step by a fixed period from one
// start, so small oversleeps do not add up. The first present's clock time is printed at once, the
// totals after the loop.
int main(int, char**)
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 960,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // A failed window skips the renderer, so one null check covers both and SDL_GetError still
    // tells of the first failure.
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (renderer == nullptr) {
        std::fprintf(stderr, "bare_loop: %s\n", SDL_GetError());
        return 1;
    }
    using clock = std::chrono::steady_clock;
    auto const period = std::chrono::duration_cast<clock::duration>(std::chrono::seconds(1)) / 30;
    auto const began = clock::now();
    auto deadline = began;
    long frames = 0;
    long late = 0;
    // Lateness is counted apart from start-up, after the first three seconds.
    constexpr long settling_frames = 90;
    long late_when_settled = 0;
    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            if (event.type == SDL_QUIT) {
                running = false;
            }
        }
        SDL_SetRenderDrawColor(renderer, 0xF4, 0xF2, 0xEE, 0xFF);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (frames == 0) {
            std::printf("first_present %lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                   clock::now().time_since_epoch())
                                                   .count()));
            // Into a pipe stdout is block-buffered; without the flush a reader would see this line
            // only at exit.
            std::fflush(stdout);
        }
        ++frames;
        // A run that ends before frame 90 leaves the snapshot at 0, so both late figures are then
        // equal.
        if (frames == settling_frames) {
            late_when_settled = late;
        }
        deadline += period;
        auto const now = clock::now();
        if (now >= deadline) {
            // With a 33.3 ms period, a pass ending 20 ms past its deadline is not late and leaves
            // the next one 13.3 ms. One ending 40 ms past counts as late and restarts the beat
            // from now, so no burst of catch-up frames follows.
            if (now - deadline > period) {
                ++late;
                deadline = now;
            }
        } else {
            std::this_thread::sleep_until(deadline);
        }
    }
    std::printf("frames %ld late %ld late_after_3s %ld redraws %ld seconds %.3f\n", frames, late,
                late - late_when_settled, frames,
                std::chrono::duration<double>(clock::now() - began).count());
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
