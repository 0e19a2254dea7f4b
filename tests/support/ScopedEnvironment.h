#pragma once

// One variable of the process environment, as the Windows API sees it (which is where the
// stand-in discovery library reads it): set or cleared through the object, and put back as it
// was, or cleared again, when the object goes.

#include <windows.h>

#include <optional>
#include <string>

namespace kxtest {

class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const char* name) : name_(name), previous_(get(name)) {}
    ScopedEnvironment(const char* name, const std::string& value) : ScopedEnvironment(name) {
        set(value);
    }
    ~ScopedEnvironment() {
        SetEnvironmentVariableA(name_, previous_ ? previous_->c_str() : nullptr);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    void set(const std::string& value) const { SetEnvironmentVariableA(name_, value.c_str()); }
    void clear() const { SetEnvironmentVariableA(name_, nullptr); }
    std::optional<std::string> value() const { return get(name_); }

private:
    static std::optional<std::string> get(const char* name) {
        const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
        if (size == 0) {
            return std::nullopt;
        }
        std::string value(size, '\0');
        const DWORD length = GetEnvironmentVariableA(name, &value[0], size);
        value.resize(length < size ? length : 0);
        return value;
    }

    const char* name_;
    std::optional<std::string> previous_;
};

} // namespace kxtest
