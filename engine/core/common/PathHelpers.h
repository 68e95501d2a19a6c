#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace orv {

// A caller's path in the engine's '/' form: every '\' turned into '/'; "" for a
// null path. Nothing is cut: a path cut short names another file or folder, so
// the users of a path refuse or skip one that is too long.
std::string normalizePath(const char* path);

// The 64-bit size of an open file; its position is left where it was. -1 when
// the size cannot be read.
int64_t fileSize(std::FILE* file);

// The directory exists when a listing of it can be opened.
bool directoryExists(const std::string& path);

// Creates the missing directories of a '/'-separated path, component by
// component, the last component included. The first two components (up to and
// including the second '/') must exist already, otherwise nothing is created; the
// walk stops at the first directory that cannot be created. A directory that
// another thread made in the meantime is no failure: the walk goes on below it (a
// component that is there but is no directory stops it). Safe to call from many
// threads at once for paths that share their parents. Nothing is created for a
// path longer than 511 characters. Callers find out when their file does not
// open; a directory that could not be created is remembered with the system's
// error (see folderCreationError). True when this call made the path's last folder itself (one
// that was there, or that another thread or program made meanwhile, is not this call's).
// firstMade (may be null): the shallowest folder this call made itself ("" when it made none);
// every folder of the path below it was made by the call too.
bool makeDirectoryPath(std::string_view path, std::string* firstMade = nullptr);

// Takes back what one makeDirectoryPath call made for a path nothing was written into: removes the
// path's folder, then each folder above it up to and including firstMade, while they are empty (a
// folder something was put into since, or that is not there, ends it). Nothing when firstMade is
// "" or is not the path or a folder above it.
void removeMadeFolders(std::string_view path, std::string_view firstMade);

// The system's error of the last failed creation of a directory that holds path
// (the deepest one, named in `folder` when given), or 0 when none failed: a file
// that cannot be created because its folder is missing is then reported with the
// reason its folder is missing ("Read-only file system"), not a bare "No such file
// or directory". Only a directory that is still missing is named (one made since
// by any means gives no reason), and only the last few failed directories are
// remembered.
int folderCreationError(std::string_view path, std::string* folder = nullptr);

// The text after the last '/' of a path, or all of it.
std::string_view inputBaseName(std::string_view path);

} // namespace orv
