#pragma once

// The host's process-wide logger, exactly as the provider calls it. The package
// ships this header in include/ for the host's own services library, HostServices.dll.

#include "HostApi.h"

#include <string>

class KX_HOST_API Logger {
public:
    static Logger& getDefaultInstance();

    // One complete line per call.
    void write(const std::string& line);

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

private:
    Logger() = default;
};
