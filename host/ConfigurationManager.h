#pragma once

// The host's configuration service, exactly as the provider calls it. The package
// ships this header in include/ for the host's own services library, HostServices.dll.

#include "HostApi.h"

#include <string>

class KX_HOST_API ConfigurationManager {
public:
    enum Scope { DefaultScope = 0 };

    static ConfigurationManager& getDefaultInstance(const Scope& scope);

    // 0 when the setting exists and its text is now in value; any other result is a failure.
    int getValue(const std::string& key, std::string& value);

    ConfigurationManager(const ConfigurationManager&) = delete;
    ConfigurationManager& operator=(const ConfigurationManager&) = delete;

private:
    ConfigurationManager() = default;
};
