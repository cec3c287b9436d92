#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Files handed to the app (the file it is opened with, or bytes the host hands over): the checks
// made before anything is copied into the data folder.

// The largest file taken: a recording is read whole.
inline constexpr std::uintmax_t kMaxHandedFileBytes = 32u << 20;

// Why the file at `path` cannot be opened, as the user is told ("" when it can): it is missing,
// a folder, empty, unreadable, or larger than maxBytes.
std::string HandedFileProblem(const std::string& path, std::uintmax_t maxBytes = kMaxHandedFileBytes);

// The same for bytes handed over without a file: "" unless there are more than maxBytes.
std::string HandedBytesProblem(std::size_t size, std::uintmax_t maxBytes = kMaxHandedFileBytes);
