#pragma once

// What tests and tools do with the stand-in host services beyond the provider's view of them:
// set the configuration, read the log, make the logger fail.

#include "host/HostApi.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace hostservices {

KX_HOST_API void setSetting(const std::string& key, const std::string& value);
KX_HOST_API void clearSetting(const std::string& key);

// A setting seen only by the calling thread, ahead of the process-wide ones: lets concurrent
// tests give each thread its own configuration.
KX_HOST_API void setThreadSetting(const std::string& key, const std::string& value);
KX_HOST_API void clearThreadSettings();

// The lines written since the last call, oldest first.
KX_HOST_API std::vector<std::string> takeLogLines();

// Whether each line is also printed to standard error as it is written (on by default).
KX_HOST_API void setLogEcho(bool echo);

// While set, Logger::write throws LoggerFailure instead of recording the line.
KX_HOST_API void setLoggerThrows(bool throws);

// Where this environment variable is set when the services start, the logger throws from the
// start, so that tests can make a query of a whole program, kxquery's, throw.
constexpr char kLoggerThrowsVariable[] = "KX_HOST_LOGGER_THROWS";

class LoggerFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The controls a program that loads the services at run time uses, instead of importing them:
// kxquery, which starts without them and says so when they are missing. It finds the table by
// the export's plain name with GetProcAddress.
struct ControlTable {
    void (*setSetting)(const std::string& key, const std::string& value);
    void (*clearSetting)(const std::string& key);
    std::vector<std::string> (*takeLogLines)();
    void (*setLogEcho)(bool echo);
};

using ControlTableFn = const ControlTable* (*)();
constexpr char kControlTableExportName[] = "KxHostServicesControlTable";

} // namespace hostservices

extern "C" KX_HOST_API const hostservices::ControlTable* KxHostServicesControlTable();
