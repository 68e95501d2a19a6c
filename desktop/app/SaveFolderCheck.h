#pragma once
// Whether a save folder can take a scan's output: it exists, it is a folder, and it and the
// folders the engine writes into ("si", "report" and "demultiplexed", made when missing) can be
// written. Checked when the user chooses a folder and again when a scan starts, so that a scan is
// refused with the real reason rather than run into files that cannot be written.

#include <QString>

namespace orv {

// The folders of a save folder that the engine writes into, in the order they are sent to it.
inline constexpr const char* kSaveSubFolders[] = {"si", "report", "demultiplexed"};

// Makes the missing folders of kSaveSubFolders in an existing save folder (the save folder itself
// is never made here: a folder that is gone stays gone rather than reappear on another drive).
// Empty when the save folder can take a scan's output; otherwise why not, as the end of a sentence
// ("the folder /x does not exist", "the folder /x/si cannot be written (Read-only file
// system)", "the folder relout is not a full path").
QString prepareSaveFolder(const QString& folder);

} // namespace orv
