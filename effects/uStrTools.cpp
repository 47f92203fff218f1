/*
 * Splits text into fields at each delimiter, each time scanning what remains after the last one.
 */
#include "effects/uStrTools.h"

void SplitDelimited(std::vector<std::string>& List, std::string_view Text, char Delimiter)
{
    if (Text.empty())
        return;
    List.clear();
    std::string_view rest = Text;
    for (;;) {
        const std::size_t at = rest.find(Delimiter);
        if (at == std::string_view::npos) {
            // A trailing delimiter leaves rest empty, so no empty last field is added.
            if (!rest.empty())
                List.emplace_back(rest);
            return;
        }
        List.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
}
