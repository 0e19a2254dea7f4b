// A stand-in for the host's services library: a thread-safe logger that prints and records
// each line, and an in-memory configuration.

#include "ConfigurationManager.h"
#include "HostServicesControl.h"
#include "Logger.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace {

struct HostState {
    std::mutex mutex;
    std::map<std::string, std::string> settings;
    std::vector<std::string> logLines;
    bool echo = true;
    bool loggerThrows = false;
};

// Per-thread settings need no lock: only their own thread touches them.
thread_local std::map<std::string, std::string> threadSettings;

HostState& hostState() {
    static HostState state;
    return state;
}

// Every access to the shared state goes through here, under its lock.
template <typename Action> auto withHostState(Action action) {
    HostState& state = hostState();
    const std::lock_guard<std::mutex> lock(state.mutex);
    return action(state);
}

} // namespace

Logger& Logger::getDefaultInstance() {
    static Logger instance;
    return instance;
}

void Logger::write(const std::string& line) {
    withHostState([&line](HostState& state) {
        if (state.loggerThrows) {
            throw hostservices::LoggerFailure("logger refused the line: " + line);
        }
        state.logLines.push_back(line);
        if (state.echo) {
            const std::string printed = line + '\n';
            std::fwrite(printed.data(), 1, printed.size(), stderr);
            std::fflush(stderr);
        }
    });
}

ConfigurationManager& ConfigurationManager::getDefaultInstance(const Scope&) {
    static ConfigurationManager instance;
    return instance;
}

int ConfigurationManager::getValue(const std::string& key, std::string& value) {
    const auto threadSetting = threadSettings.find(key);
    if (threadSetting != threadSettings.end()) {
        value = threadSetting->second;
        return 0;
    }
    return withHostState([&](HostState& state) {
        const auto setting = state.settings.find(key);
        if (setting == state.settings.end()) {
            return 1;
        }
        value = setting->second;
        return 0;
    });
}

namespace hostservices {

void setSetting(const std::string& key, const std::string& value) {
    withHostState([&](HostState& state) { state.settings[key] = value; });
}

void clearSetting(const std::string& key) {
    withHostState([&](HostState& state) { state.settings.erase(key); });
}

void setThreadSetting(const std::string& key, const std::string& value) {
    threadSettings[key] = value;
}

void clearThreadSettings() { threadSettings.clear(); }

std::vector<std::string> takeLogLines() {
    return withHostState([](HostState& state) {
        std::vector<std::string> lines;
        lines.swap(state.logLines);
        return lines;
    });
}

void setLogEcho(bool echo) {
    withHostState([echo](HostState& state) { state.echo = echo; });
}

void setLoggerThrows(bool throws) {
    withHostState([throws](HostState& state) { state.loggerThrows = throws; });
}

} // namespace hostservices
