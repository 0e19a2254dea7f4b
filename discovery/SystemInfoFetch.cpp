// This file's base name and the line numbers of its logging statements appear in every log
// line the provider writes ("SystemInfoFetch.cpp[<line>] -> ..."): renaming the file or moving
// a logging statement changes what hosts see in their logs.

#include "SystemInfoFetch.h"

#include "ConfigurationManager.h"
#include "DiscoveryNames.h"
#include "DynamicLibrary.h"
#include "LogLine.h"
#include "Logger.h"

#include <cstdint>
#include <string>

namespace kx {
namespace {

constexpr std::size_t kTypicalPathCapacity = 260; // MAX_PATH

} // namespace

bool fetchSystemInfo(KxSystemInfo& record) {
    Logger& logger = Logger::getDefaultInstance();

    const ConfigurationManager::Scope scope = ConfigurationManager::DefaultScope;
    // The setting is read straight into the buffer that becomes the library path: one heap
    // allocation instead of three, which matters where the host's heap is contended.
    std::string libraryPath;
    libraryPath.reserve(kTypicalPathCapacity);
    if (ConfigurationManager::getDefaultInstance(scope).getValue(kBinPathSetting, libraryPath) !=
        0) {
        return false;
    }
    libraryPath += kDiscoveryLibraryName;

    std::string errorText;
    const std::unique_ptr<DynamicLibrary> library = DynamicLibrary::load(libraryPath, errorText);
    if (!library) {
        logger.write(KX_LOG_LINE("KX Discovery library load failed. Cause: " + errorText));
        return false;
    }

    const auto getUpdKxInfo = library->getFunction<GetUpdKxInfoFn>(kDiscoveryEntryName);
    if (getUpdKxInfo == nullptr) {
        logger.write(
            KX_LOG_LINE("KX Discovery library load failed. Cause: missing GetUpdKxInfo symbol"));
        return false;
    }

    const int result = getUpdKxInfo(&record);
    if (result != 0) {
        logger.write(KX_LOG_LINE("Failed getting values from GetUpdKxInfo. Error code : " +
                                 std::to_string(static_cast<std::uint32_t>(result))));
        return false;
    }
    return true;
}

} // namespace kx
