#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes the bytes to a temporary file beside the target and renames it over the target, so the
// target is either the old file or the whole new one. Returns the failure, or "".
std::string WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);
