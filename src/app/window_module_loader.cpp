// Finds the window module beside the executable or in the installed library directory, and runs it.
#include <dlfcn.h>

#include <iostream>
#include <memory>
#include <system_error>

#include "app/window_module.h"

namespace corelyn {
namespace {

struct module_closer {
    void operator()(void* handle) const { dlclose(handle); }
};
using module_handle = std::unique_ptr<void, module_closer>;

// Where the executable lies; empty where /proc is missing.
std::filesystem::path executable_directory()
{
    std::error_code ec;
    auto const executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : executable.parent_path();
}

// The build tree keeps the module beside the executable; an install keeps it in its library
// directory, found from the executable's place so that a moved tree still finds it. Only these
// two places are looked at: a module found through the environment would run anyone's code.
std::filesystem::path module_path()
{
    auto const directory = executable_directory();
    auto const beside = directory / window_module_name;
    std::error_code ec;
    if (std::filesystem::is_regular_file(beside, ec)) {
        return beside;
    }
    return (directory / CORELYN_MODULE_FROM_BINDIR / window_module_name).lexically_normal();
}

}  // namespace

int run_frames(frame_run const& run)
{
    auto const path = module_path();
    // Closing never unloads it: threads the window's libraries started may still run its code.
    module_handle module(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
    if (!module) {
        std::cerr << "corelyn: cannot load the window: " << dlerror() << '\n';
        return 1;
    }
    auto* const entry = reinterpret_cast<frame_run_function*>(dlsym(module.get(), frame_run_entry));
    if (entry == nullptr) {
        std::cerr << "corelyn: cannot load the window: " << dlerror() << '\n';
        return 1;
    }
    return entry(run);
}

}  // namespace corelyn
