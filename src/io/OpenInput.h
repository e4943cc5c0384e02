// OpenInput.h: the opening of data files, loose or from the data archive.
//
// The data archive ("demo.dat" when it exists, else none) is decided once by the entry point
// and passed to every call. With an archive, data come only from it: a missing member is a
// failure, never a fall-back to a loose file. Nothing is logged here except by the member
// readers themselves; callers report failures in their own words.
#pragma once

#include <string>

#include "io/Input.h"

// A new stream over the data file name (a Windows path, e.g. "data\textures\a.jpg"), or null.
// With no archive (empty archiveName) it is the loose file, opened in text mode when asked;
// otherwise the member of the archive, whose kind is taken from its first four bytes ("PK"
// for ZIP, "Rar!" for RAR), bytes exactly as stored. The caller deletes the stream.
CInput* OpenInput(const std::string& name, bool bTextMode, const std::string& archiveName);

// Whether path names a file that can be opened for reading; false for an empty path.
bool FileExists(const std::string& path);

// The characters after the last "." of name, unchanged; empty when there is no "." or when
// the last "." is the first character.
std::string GetExtension(const std::string& name);
