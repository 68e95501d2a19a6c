#include "desktop/views/ListSlots.h"

#include <cstring>

namespace orv {

std::optional<int> listSlotForName(const char* name)
{
    if (name == nullptr) {
        return std::nullopt;
    }
    for (const int slot : kListKeyMatchOrder) {
        const std::string_view key = kListSlots[static_cast<std::size_t>(slot)].key;
        if (std::strncmp(name, key.data(), key.size()) == 0) {
            return slot;
        }
    }
    return std::nullopt;
}

} // namespace orv
