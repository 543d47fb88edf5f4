// Prints the replay script of a seeded monkey run (monkey_script SEED EVENTS), so another build of
// the replay can be held to the same trace on the same events.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "monkey.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: monkey_script SEED EVENTS\n";
        return 2;
    }
    auto const seed = static_cast<std::uint32_t>(std::stoul(argv[1]));
    long const events = std::stol(argv[2]);
    corelyn::soak::run_result const run = corelyn::soak::soak(seed, events);
    if (run.failure) {
        std::cerr << "monkey_script: the run broke " << run.failure->invariant << '\n';
        return 1;
    }
    std::cout << corelyn::soak::script_of(run.events);
    return 0;
}
