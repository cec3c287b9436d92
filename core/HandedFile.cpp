/*
 * Screens a file or byte buffer before it is opened, returning the message for the user or "" when
 * it passes.
 */
#include "core/HandedFile.h"

#include <filesystem>
#include <fstream>

namespace {

std::string TooLarge(std::uintmax_t maxBytes) {
    // Whole megabytes, rounded down: the default limit 32 << 20 prints as 32.
    return "文件太大，不能打开（最大 " + std::to_string(maxBytes >> 20) + " MB）";
}

}  // namespace

std::string HandedFileProblem(const std::string& path, std::uintmax_t maxBytes) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code overloads turn file system errors into messages instead of exceptions.
    const fs::file_status status = fs::status(path, ec);
    if (path.empty() || !fs::exists(status)) return "文件不存在：" + path;
    if (fs::is_directory(status)) return "这是文件夹，不是文件：" + path;
    const std::uintmax_t size = fs::is_regular_file(status) ? fs::file_size(path, ec) : 0;
    if (!fs::is_regular_file(status) || ec) return "不能读取文件：" + path;
    if (size == 0) return "文件是空的：" + path;
    if (size > maxBytes) return TooLarge(maxBytes) + "：" + path;
    // Size and type can be readable without read permission, so a trial open decides.
    if (!std::ifstream(path, std::ios::binary)) return "不能读取文件：" + path;
    return "";
}

std::string HandedBytesProblem(std::size_t size, std::uintmax_t maxBytes) {
    return size > maxBytes ? TooLarge(maxBytes) : "";
}
