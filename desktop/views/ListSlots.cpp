/*
 * Maps a name requested by the engine to a list slot by key prefix, and builds the list control
 * named after a slot's table entry.
 */
#include "desktop/views/ListSlots.h"

#include <cstring>

#include "desktop/controls/OrvaneListView.h"

namespace orv {

std::optional<int> listSlotForName(const char* name)
{
    if (name == nullptr) {
        return std::nullopt;
    }
    for (const int slot : kListKeyMatchOrder) {
        const std::string_view key = kListSlots[static_cast<std::size_t>(slot)].key;
        // A longer name matches too: "PCRHIST" begins with "PCR" and gives slot 4, while a shorter
        // "PC" stops at its NUL and fails.
        if (std::strncmp(name, key.data(), key.size()) == 0) {
            return slot;
        }
    }
    return std::nullopt;
}

OrvaneListView* newListControl(int slot, QWidget* parent)
{
    if (slot < 0 || slot >= kListSlotCount) {
        return nullptr;
    }
    auto* list = new OrvaneListView(listSlotHasPadlock(slot), parent);
    const std::string_view name = kListSlots[static_cast<std::size_t>(slot)].controlName;
    list->setObjectName(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    return list;
}

} // namespace orv
