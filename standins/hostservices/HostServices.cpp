// A stand-in for the host's services library: a thread-safe logger that prints and records
// each line, and an in-memory configuration.

#include "ConfigurationManager.h"
#include "HostServicesControl.h"
#include "Logger.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <thread>

namespace {

// A slim reader/writer lock: configuration reads, one per query on every thread, share it
// without waiting on each other.
class ReadWriteLock {
public:
    class Exclusive {
    public:
        explicit Exclusive(ReadWriteLock& lock) : lock_(lock.lock_) {
            AcquireSRWLockExclusive(&lock_);
        }
        ~Exclusive() { ReleaseSRWLockExclusive(&lock_); }
        Exclusive(const Exclusive&) = delete;
        Exclusive& operator=(const Exclusive&) = delete;

    private:
        SRWLOCK& lock_;
    };
    class Shared {
    public:
        explicit Shared(ReadWriteLock& lock) : lock_(lock.lock_) { AcquireSRWLockShared(&lock_); }
        ~Shared() { ReleaseSRWLockShared(&lock_); }
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;

    private:
        SRWLOCK& lock_;
    };

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
};

struct HostState {
    ReadWriteLock lock;
    std::map<std::string, std::string> settings;
    // Kept here rather than in thread_local storage: MinGW runs thread_local destructors of a
    // DLL unreliably at thread exit.
    std::map<std::thread::id, std::map<std::string, std::string>> threadSettings;
    std::vector<std::string> logLines;
    bool echo = true;
    bool loggerThrows = false;
};

HostState& hostState() {
    static HostState state;
    return state;
}

// Every access to the shared state goes through one of these, under its lock.
template <typename Action> auto withHostState(Action action) {
    HostState& state = hostState();
    const ReadWriteLock::Exclusive lock(state.lock);
    return action(state);
}

template <typename Action> auto readHostState(Action action) {
    const HostState& state = hostState();
    const ReadWriteLock::Shared lock(hostState().lock);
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
    return readHostState([&](const HostState& state) {
        const auto own = state.threadSettings.find(std::this_thread::get_id());
        if (own != state.threadSettings.end()) {
            const auto setting = own->second.find(key);
            if (setting != own->second.end()) {
                value = setting->second;
                return 0;
            }
        }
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
    withHostState(
        [&](HostState& state) { state.threadSettings[std::this_thread::get_id()][key] = value; });
}

void clearThreadSettings() {
    withHostState([](HostState& state) { state.threadSettings.erase(std::this_thread::get_id()); });
}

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
