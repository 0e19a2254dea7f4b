// A host's own services library, as an integrator writes it from the package's include/
// alone: the logger prints each line to standard error, and each setting comes from the
// environment variable KX_HOST_SETTING_<key>, with every character of the key that is not a
// letter or a digit written as '_'.

#include "ConfigurationManager.h"
#include "Logger.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

Logger& Logger::getDefaultInstance() {
    static Logger instance;
    return instance;
}

void Logger::write(const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
}

ConfigurationManager& ConfigurationManager::getDefaultInstance(const Scope&) {
    static ConfigurationManager instance;
    return instance;
}

int ConfigurationManager::getValue(const std::string& key, std::string& value) {
    std::string variable = "KX_HOST_SETTING_";
    for (const char c : key) {
        variable += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    const char* const setting = std::getenv(variable.c_str());
    if (setting == nullptr) {
        return 1;
    }
    value = setting;
    return 0;
}
