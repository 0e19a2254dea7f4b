// Where the libraries come from their own config files, configuring says which version of each
// it found: that must be the version of the headers that the build compiles.

#include <CLI/Version.hpp>
#include <boost/version.hpp>
#include <nlohmann/json_fwd.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string dotted(int major, int minor, int patch) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

TEST(DependencyVersions, EachAnnouncedVersionIsThatOfTheHeadersCompiled) {
    const struct {
        const char* package;
        const char* announced;
        std::string compiled;
    } cases[] = {
        // boost/version.hpp: BOOST_VERSION / 100000 is the major version, / 100 % 1000 the
        // minor, % 100 the patch level.
        {"boost_format", KX_ANNOUNCED_VERSION_boost_format,
         dotted(BOOST_VERSION / 100000, BOOST_VERSION / 100 % 1000, BOOST_VERSION % 100)},
        {"CLI11", KX_ANNOUNCED_VERSION_CLI11, CLI11_VERSION},
        {"nlohmann_json", KX_ANNOUNCED_VERSION_nlohmann_json,
         dotted(NLOHMANN_JSON_VERSION_MAJOR, NLOHMANN_JSON_VERSION_MINOR,
                NLOHMANN_JSON_VERSION_PATCH)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.announced, c.compiled) << c.package;
    }
}

} // namespace
