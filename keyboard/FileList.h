#pragma once

#include <string>
#include <vector>

// Full paths of the files with the extension (".stl", ".drum", ".vt") in a folder, newest first by
// creation time (the modification time where the file system keeps no creation time).
std::vector<std::string> FilesNewestFirst(const std::string& folder, const std::string& extension);

// Deletes a file a list showed; false (and a log line) when it is gone or cannot be deleted.
bool DeleteListedFile(const std::string& path);
