// A host that loads KXProvider.dll for each query and frees it after, as some hosts treat
// their plugins. Its own program: a provider that another test keeps loaded would make the
// loads and frees mere reference counting.

#include "ProcessResources.h"
#include "ProviderFixture.h"
#include "tests/support/CdeclExports.h"

namespace kxtest {
namespace {

using ProviderReload = ProviderTest;

// GetModuleHandleA looks a module up by name without taking a reference, so asking does not itself
// keep the provider in the process.
bool providerLoaded() {
    return GetModuleHandleA(kx::kProviderLibraryName) != nullptr;
}

TEST_F(ProviderReload,
       AHostThatLoadsAndFreesTheProviderAroundEachQueryGetsItsAnswersAndLeaksNothing) {
    ASSERT_FALSE(providerLoaded()) << "something else holds the provider";
    serveRecord(RecordBuilder()
                    .setVersion(Field::FirmwareVersion, 7, 6, 5, 4)
                    .set(Field::FirmwareSize, 4096)
                    .setText(Field::SystemManufacturer, "Reloaded Ltd")
                    .putEntry(1, "LOCL", 3, 8, 21, 22, 23, 24));
    const struct {
        const char* key;
        std::optional<std::string> text;
    } cases[] = {
        {"KX_System.FWVersion", "7.6.5.4"},
        {"KX_System.FWSize", "4096"},
        {"KX_System.SystemManufacturer", "Reloaded Ltd"},
        {"KX_System.Firmware.LOCL.FwVer", "8.1.2.3"},
        {"KX_System.Firmware.LOCL.ExpectedUpvVer", "24"},
        {"KX_System.Firmware.MDMV.Flags", std::nullopt},
        {"KX_System.NotAKey", std::nullopt},
    };
    const std::string providerPath = kxtest::programFolder() + kx::kProviderLibraryName;
    const std::size_t queries = 1000;
    // The first 200 queries are left out of the comparison, so one-time allocations do not count
    // as growth; the other 800 are measured.
    const std::size_t warmUp = queries / 5;

    ProcessResources afterWarmUp;
    std::size_t wrongAnswers = 0;
    std::size_t failedLoads = 0;
    std::size_t leftLoaded = 0;
    for (std::size_t i = 0; i < queries; ++i) {
        if (i == warmUp) {
            afterWarmUp = processResources();
        }
        const auto& c = cases[i % std::size(cases)];
        {
            // This block ends the provider's life before the check below it. Locals are destroyed
            // in reverse order, so the returned strings go while the provider is still loaded.
            std::string errorText;
            const auto provider = kx::DynamicLibrary::load(providerPath, errorText);
            const auto getValue =
                provider ? provider->getFunction<GetValueExport>(kx::kGetValueExportName) : nullptr;
            if (getValue == nullptr) {
                ++failedLoads;
                // Leaves the whole iteration, so a failed load is counted once and not checked for
                // leftovers.
                continue;
            }
            std::vector<std::string> values;
            const bool answered = getValue(c.key, values);
            // The size is checked before front() is read, so an answer without a value counts as
            // wrong instead of reading an empty vector.
            const bool right = answered == c.text.has_value() &&
                               values.size() == (answered ? 1u : 0u) &&
                               (!answered || values.front() == *c.text);
            wrongAnswers += right ? 0u : 1u;
        }
        leftLoaded += providerLoaded() || discoveryLibraryLoaded() ? 1u : 0u;
    }
    // Taken before the expectations, so that nothing they allocate is measured.
    const ProcessResources atEnd = processResources();

    EXPECT_EQ(failedLoads, 0u);
    EXPECT_EQ(wrongAnswers, 0u);
    EXPECT_EQ(leftLoaded, 0u) << "queries after which the provider or KXFwScan.dll stayed loaded";
    EXPECT_TRUE(hostservices::takeLogLines().empty());
    expectNoGrowth(afterWarmUp, atEnd);
    printResources("reload", queries, "loads and frees", warmUp, afterWarmUp, atEnd);
}

} // namespace
} // namespace kxtest
