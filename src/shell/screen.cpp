// The header line that most screens draw first.
#include "shell/screen.h"

#include <string>

namespace corelyn {

void draw_header(canvas& c) { c.text(font::title, 320, 230, "Corelyn ", c.g.title); }

}  // namespace corelyn
