#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Whole-file input and output. Paths are UTF-8.

// Writes the bytes beside the target and renames them into place only once
// they are complete, so a failure never leaves a half-written or missing
// file: the old file stays as it was and "Cannot create file <path>" is
// thrown.
void SaveFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// The whole content of a file. A file that cannot be opened (missing, a
// directory, no permission) throws "Cannot open file <path>"; a failure while
// reading throws "Stream read error".
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);
