#pragma once

// Log lines read "<source file base name>[<line>] -> <message>", so that a line in the host's
// log points at the statement that wrote it.

#include <string>
#include <string_view>

namespace kx {

// The text after the last '\' or '/': cross builds record source paths with forward slashes.
std::string_view sourceBaseName(std::string_view sourcePath);

std::string formatLogLine(std::string_view sourcePath, unsigned long sourceLine,
                          std::string_view message);

} // namespace kx

#define KX_LOG_LINE(message) ::kx::formatLogLine(__FILE__, __LINE__, (message))
