// Sets an environment variable for the length of a scope.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets the variable on construction and restores the earlier state on destruction: the old value
// if there was one, else unset. Copying is deleted so the restore happens once.
class EnvGuard {
public:
    // Only the name pointer is kept, so the caller's string must outlive the guard.
    EnvGuard(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        Set(value);
    }
    ~EnvGuard() { Set(old_); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    // An empty optional unsets the variable, and any value overwrites it. A mid-scope call does
    // not change what the destructor restores.
    void Set(const std::optional<std::string>& value) const
    {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};
