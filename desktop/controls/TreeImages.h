#pragma once

#include <array>
#include <string_view>

#include <QIcon>

namespace orv {

// The tree image list: 14 small pictures, each known by its key, in this index
// order. "line.png", "blank.png" and "Folder" are in the list but no node shows them.
inline constexpr std::array<std::string_view, 14> kTreeImageKeys = {
    "line.png", "Table",   "video.ico",   "music.ico",   "Text",      "letter_d.ico", "loop.ico",
    "carousel.ico", "lineDot.png", "clock.ico", "lock.png", "subtitles.png", "blank.png", "Folder",
};

// The key of the picture a tree node shows for the iconId of its element.
std::string_view treeImageKeyForIcon(int iconId);

// The picture of a key of the tree image list; a null icon for an unknown key.
// The same key always gives the same QIcon (equal cacheKey()).
QIcon treeImage(std::string_view key);

// The one picture of the list image list, "padlock.ico".
QIcon listPadlockImage();

} // namespace orv
