/*
 * Finds each separator in turn, appending the piece before it, then appends whatever follows the
 * last separator.
 */
#include "coursemap/SplitText.h"

void SplitStr(std::vector<std::string>& list, std::string_view text, char separator) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) break;
        list.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    list.emplace_back(text.substr(start));
}
