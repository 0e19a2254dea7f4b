// A stand-in for the host's services library: a thread-safe logger that prints and records
// each line, and an in-memory configuration.

#include "HostServicesControl.h"
#include "host/ConfigurationManager.h"
#include "host/Logger.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <thread>

namespace {

// Holds a slim reader/writer lock for its lifetime, exclusively or shared. Configuration
// reads, one per query on every thread, share it without waiting on each other.
template <void(WINAPI* acquire)(PSRWLOCK), void(WINAPI* release)(PSRWLOCK)> class LockGuard {
public:
    // The guard keeps a reference, so the lock must outlive it. The destructor also runs when an
    // exception unwinds the scope, so a throwing action still leaves the lock free.
    explicit LockGuard(SRWLOCK& lock) : lock_(lock) { acquire(&lock_); }
    ~LockGuard() { release(&lock_); }
    // A copy would release the same lock a second time.
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;

private:
    SRWLOCK& lock_;
};
using ExclusiveLock = LockGuard<AcquireSRWLockExclusive, ReleaseSRWLockExclusive>;
using SharedLock = LockGuard<AcquireSRWLockShared, ReleaseSRWLockShared>;

struct HostState {
    SRWLOCK lock = SRWLOCK_INIT;
    std::map<std::string, std::string> settings;
    // Kept here rather than in thread_local storage: MinGW runs thread_local destructors of a
    // DLL unreliably at thread exit.
    std::map<std::thread::id, std::map<std::string, std::string>> threadSettings;
    std::vector<std::string> logLines;
    bool echo = true;
    // With no buffer, the call returns the size needed including the terminator, so a variable set
    // to "x" gives 2, and 0 means it is not set.
    bool loggerThrows =
        GetEnvironmentVariableA(hostservices::kLoggerThrowsVariable, nullptr, 0) > 0;
};

// The state is built on the first call from any thread, and the environment variable is read at
// that moment; setLoggerThrows can change the flag afterwards.
HostState& hostState() {
    static HostState state;
    return state;
}

// Every access to the shared state goes through one of these, under its lock.
template <typename Action> auto withHostState(Action action) {
    // Slim locks are not recursive: an action that calls another function taking this lock would
    // wait on itself for ever. The plain auto return type hands results back by value, made before
    // the lock is released, so no reference into the state escapes.
    HostState& state = hostState();
    const ExclusiveLock lock(state.lock);
    return action(state);
}

template <typename Action> auto readHostState(Action action) {
    HostState& state = hostState();
    // The const state keeps an action from changing the maps while other readers are in them;
    // lookups therefore use find, since operator[] may insert.
    const SharedLock lock(state.lock);
    return action(static_cast<const HostState&>(state));
}

} // namespace

Logger& Logger::getDefaultInstance() {
    static Logger instance;
    return instance;
}

// The throw comes before anything is stored or printed, so a refused line leaves no trace in the
// log.
void Logger::write(const std::string& line) {
    withHostState([&line](HostState& state) {
        if (state.loggerThrows) {
            throw hostservices::LoggerFailure("logger refused the line: " + line);
        }
        state.logLines.push_back(line);
        if (state.echo) {
            // Text and newline go out in one write, still under the exclusive lock, so standard
            // error shows lines in the order logLines holds them.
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

// Returns 0 when the key is found and 1 when it is not, in which case value is left untouched. The
// calling thread's own settings win; a key missing there falls through to the process-wide map,
// even if the thread has set others.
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

// The entry is keyed by thread id and stays after the thread ends. Since an id can be reused, a
// thread should call clearThreadSettings itself before it finishes.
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
        // Swapping empties the log and takes its lines under one lock, so a line written at the
        // same time lands either in this result or in the next one.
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

const hostservices::ControlTable* KxHostServicesControlTable() {
    // The initialisers are matched by position, so their order must follow the fields of
    // ControlTable. Being static, the table stays valid after the call returns.
    static const hostservices::ControlTable table{
        hostservices::setSetting, hostservices::clearSetting, hostservices::takeLogLines,
        hostservices::setLogEcho};
    return &table;
}
