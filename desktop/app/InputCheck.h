#pragma once
// What the desktop tells its user about the input file: the Open dialog's filters for the files
// the engine reads, and, when the engine refuses a file, why, in words.

#include <QString>

namespace orv {

// The Open dialog's filters in Qt's syntax: the engine's extensions (either case), then all files.
QString inputFileDialogFilter();

// The extensions the engine reads, for a sentence: ".ts, .mpg, .trp, .m2t, .m2ts, .mts and .tp".
QString inputExtensionsText();

// Why the engine does not scan path, in a sentence for the user: the file is missing, not a file,
// empty, its path too long, or its extension one the engine does not read. A generic sentence
// when none of these holds (the engine refused it all the same).
QString whyInputRefused(const QString& path);

} // namespace orv
