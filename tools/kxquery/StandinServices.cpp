#include "StandinServices.h"

#include "Failure.h"
#include "LoadRefusal.h"
#include "tools/common/ProgramFolder.h"
#include "tools/common/text/WideText.h"

#include <windows.h>

#include <string>

namespace kxquery {
namespace {

std::string servicesPath() {
    return kxtools::programFolder() + KX_HOST_SERVICES_FILE_NAME;
}

} // namespace

// By its full path, its own imports (the C++ runtime) from its folder, which is kxquery's.
StandinServices::StandinServices() : controls_(nullptr) {
    const std::string path = servicesPath();
    DWORD error = ERROR_SUCCESS;
    module_ = kx::DynamicLibrary::load(kxtools::wideText(path), error);
    if (!module_) {
        throw Failure(refusedLoadSentence("cannot load the stand-in host services " + path, path,
                                          error,
                                          "a query needs " KX_HOST_SERVICES_FILE_NAME
                                          " beside kxquery.exe: copy the kxquery folder whole"));
    }
    const auto table =
        module_->getFunction<hostservices::ControlTableFn>(hostservices::kControlTableExportName);
    if (table == nullptr) {
        throw Failure(path + " exports no " + hostservices::kControlTableExportName +
                      ": it is not kxquery's stand-in host services");
    }
    controls_ = table();
}

} // namespace kxquery
