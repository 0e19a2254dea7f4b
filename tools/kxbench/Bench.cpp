#include "Bench.h"

#include "BareIdentifier.h"
#include "BenchKeyKinds.h"
#include "discovery/KXDiscovery.h"
#include "standins/hostservices/HostServicesControl.h"
#include "tools/common/ProgramFolder.h"

#include <stdexcept>
#include <vector>

namespace kxbench {

std::unique_ptr<kx::DynamicLibrary> requireLoaded(const std::string& path) {
    std::string errorText;
    std::unique_ptr<kx::DynamicLibrary> library = kx::DynamicLibrary::load(path, errorText);
    if (!library) {
        throw std::runtime_error("cannot load " + path + ": " + errorText);
    }
    return library;
}

Bench::Bench(const std::string& folder)
    : discoveryPath_(folder + kxtools::kSampleDiscoveryFolder + kx::kDiscoveryLibraryName),
      provider_(requireLoaded(folder + kx::kProviderLibraryName)),
      getValue_(provider_->getFunction<kx::GetValueFn>(kx::kGetValueExportName)) {
    hostservices::setSetting(kx::kBinPathSetting, folder + kxtools::kSampleDiscoveryFolder);
    if (getValue_ == nullptr || !baselineQuery() || !providerQuery(kBenchKeyKinds[0].key)) {
        throw std::runtime_error("the provider or the stand-in discovery library fails");
    }
}

bool Bench::providerQuery(const std::string& key) const {
    std::vector<std::string> values;
    return getValue_(key, values);
}

bool Bench::baselineQuery() const {
    kx::KxSystemInfo record = kx::makeBlankRecord();
    return fetchRecord(record);
}

bool Bench::formattedBaselineQuery() const {
    kx::KxSystemInfo record = kx::makeBlankRecord();
    const bool filled = fetchRecord(record);
    textSink_ = bareIdentifierText(record.oemId);
    return filled;
}

void Bench::requireFormatted(const std::string& key) const {
    std::vector<std::string> values;
    if (!getValue_(key, values) || values.size() != 1 || textSink_ != values[0]) {
        throw std::runtime_error("the +Boost.Format side wrote \"" + textSink_ +
                                 "\", not the value of " + key);
    }
}

bool Bench::fetchRecord(kx::KxSystemInfo& record) const {
    std::string errorText;
    const std::unique_ptr<kx::DynamicLibrary> library =
        kx::DynamicLibrary::load(discoveryPath_, errorText);
    if (!library) {
        return false;
    }
    const auto getUpdKxInfo = library->getFunction<kx::GetUpdKxInfoFn>(kx::kDiscoveryEntryName);
    return getUpdKxInfo != nullptr && getUpdKxInfo(&record) == 0;
}

} // namespace kxbench
