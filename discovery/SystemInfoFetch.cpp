// Every log line names this file and the line of the statement that wrote it, which hosts match
// on ("SystemInfoFetch.cpp[<line>] -> ..."). Each logging statement stands on one line, as
// compilers number a macro argument that spans lines differently; moving one changes the logs.

#include "SystemInfoFetch.h"

#include "DynamicLibrary.h"
#include "KXDiscovery.h"
#include "LogLine.h"
#include "host/ConfigurationManager.h"
#include "host/Logger.h"

#include <cstdint>
#include <string>

namespace kx {
namespace {
constexpr std::size_t kTypicalPathCapacity = 260; // MAX_PATH
// The setting's name as the host's getValue takes it: made once, not on every query.
const std::string kBinPathName(kBinPathSetting);
} // namespace

bool fetchSystemInfo(KxSystemInfo& record) {
    Logger& logger = Logger::getDefaultInstance();

    const ConfigurationManager::Scope scope = ConfigurationManager::DefaultScope;
    // The setting is read straight into the buffer that becomes the library path: one heap
    // allocation instead of three, which matters where the host's heap is contended.
    std::string libraryPath;
    libraryPath.reserve(kTypicalPathCapacity);
    ConfigurationManager& configuration = ConfigurationManager::getDefaultInstance(scope);
    if (configuration.getValue(kBinPathName, libraryPath) != 0) {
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
        const char* const message =
            "KX Discovery library load failed. Cause: missing GetUpdKxInfo symbol";
        logger.write(KX_LOG_LINE(message));
        return false;
    }

    if (const int result = getUpdKxInfo(&record); result != 0) {
        const std::string code = std::to_string(static_cast<std::uint32_t>(result));
        logger.write(KX_LOG_LINE("Failed getting values from GetUpdKxInfo. Error code : " + code));
        return false;
    }
    return true;
}

} // namespace kx
