#pragma once
// Whole-file reads with a size limit, and writes that never destroy the previous file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Opens a file for reading without ever blocking (a FIFO or a device would hang a
// plain open) and refuses anything that is not a regular file, or a link to one.
// Returns the descriptor, or -1 with error set (EISDIR for a folder, EINVAL for other
// kinds of file).
int OpenRegularFile(const std::string& path, int& error);

// Reads the whole file. Fails, with the system's reason, when it cannot be opened or read,
// is a folder, or holds more than maxSize bytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& reason, size_t maxSize);

// Writes the bytes to a temporary file beside path, flushes it to the disk and renames it
// over path. On failure the temporary file is removed, path is as it was, and reason holds
// the system's explanation. Writing through a symbolic link replaces the file it names; an
// existing file keeps its permissions.
bool WriteFileReplacing(const std::string& path, const void* data, size_t size, std::string& reason);
