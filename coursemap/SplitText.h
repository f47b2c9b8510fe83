#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends to `list` the pieces of `text` between `separator` characters, leaving what the list held
// before. Every separator ends a piece, so k separators always give k + 1 pieces, empty ones
// included: an empty text gives one empty piece, a separator at the end an empty last piece.
void SplitStr(std::vector<std::string>& list, std::string_view text, char separator);
