#pragma once

#include <string>
#include <string_view>

namespace tempello {

// A file name (any bytes) made safe to print as part of one line: control
// characters become escapes ("\n", "\t", "\r", "\x1b", "\u0085", line and
// paragraph separators too), bytes that are not valid UTF-8 become "\xff", and
// a backslash becomes "\\" so that every printed name reads back one way.
// Valid UTF-8 text passes unchanged.
std::string printableName(std::string_view bytes);

}  // namespace tempello
