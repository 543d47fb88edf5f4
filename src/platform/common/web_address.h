// Which addresses the app hands to a browser: absolute http and https addresses, nothing else.
#pragma once

#include <string_view>

namespace corelyn {

// True for an absolute http or https address without spaces or control characters: the only kind
// a browser is asked to open, since an opener also takes file names and options.
bool is_web_address(std::string_view address);

}  // namespace corelyn
