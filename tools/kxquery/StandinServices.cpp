#include "StandinServices.h"

#include "Failure.h"
#include "common/ScopedThreadErrorMode.h"
#include "tools/common/ProgramFolder.h"
#include "tools/common/files/WideText.h"
#include "tools/kxquery/console/WindowsText.h"

#include <windows.h>

#include <string>

namespace kxquery {
namespace {

std::string servicesPath() {
    return kxtools::programFolder() + KX_HOST_SERVICES_FILE_NAME;
}

// By its full path, its own imports (the C++ runtime) from its folder, which is kxquery's; no
// critical-error dialog, as for the provider. The module takes the loader's error before the
// mode is put back.
kxtools::LoadedModule loadServices(const std::string& path) {
    const kx::ScopedThreadErrorMode quiet(SEM_FAILCRITICALERRORS);
    return kxtools::LoadedModule(
        LoadLibraryExW(kxtools::wideText(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

} // namespace

StandinServices::StandinServices() : module_(loadServices(servicesPath())), controls_(nullptr) {
    const std::string path = servicesPath();
    if (!module_.loaded()) {
        throw Failure("cannot load the stand-in host services " + path + ": " +
                      systemMessage(module_.loadError(), path) +
                      "; a query needs " KX_HOST_SERVICES_FILE_NAME
                      " beside kxquery.exe: copy the kxquery folder whole");
    }
    const auto table =
        module_.function<hostservices::ControlTableFn>(hostservices::kControlTableExportName);
    if (table == nullptr) {
        throw Failure(path + " exports no " + hostservices::kControlTableExportName +
                      ": it is not kxquery's stand-in host services");
    }
    controls_ = table();
}

} // namespace kxquery
