#include "AfterLoads.h"

#include "discovery/DynamicLibrary.h"
#include "provider/TextForms.h"
#include "tools/kxbench/plan/ConditionRuns.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace kxbench {
namespace {

// Where the pieces of work leave their results, so that none is optimised away.
volatile std::size_t resultSink = 0;

struct NamedWork {
    const char* name;
    Work run;
};

// As many allocations as the identifier's Boost.Format makes, of similar sizes.
constexpr int kAllocations = 40;
constexpr std::size_t kReadBytes = 256 * 1024;
// One read in each 64 bytes touches the whole block with 256 * 1024 / 64 = 4096 reads.
constexpr std::size_t kCacheLine = 64;

// The last piece keeps a reference to memory, so the vector must outlive the returned list.
std::vector<NamedWork> piecesOfWork(const std::vector<unsigned char>& memory) {
    static constexpr unsigned char kIdentifier[16] = {0x78, 0x56, 0x34, 0x12, 0x34, 0x12,
                                                      0x78, 0x56, 0x9a, 0xbc, 0xde, 0xf0,
                                                      0x01, 0x23, 0x45, 0x67};
    return {
        {"identifier", [] { resultSink = resultSink + kx::formatIdentifier(kIdentifier).size(); }},
        {"locale check",
         [] { resultSink = resultSink + (std::locale() == std::locale::classic()); }},
        {"40 malloc/free",
         [] {
             for (int i = 0; i < kAllocations; ++i) {
                 // Sizes run from 24 to 80 bytes in steps of 8, five times over in 40 allocations.
                 void* block = std::malloc(24 + 8 * static_cast<std::size_t>(i % 8));
                 // The address stored keeps the compiler from dropping the pair.
                 resultSink = resultSink + reinterpret_cast<std::uintptr_t>(block);
                 std::free(block);
             }
         }},
        {"string stream",
         [] {
             std::ostringstream stream;
             stream << std::hex << 0x12345678u;
             resultSink = resultSink + stream.str().size();
         }},
        {"read 256 KiB",
         [&memory] {
             // Summed in a local, so the volatile sink is written once and not on each read.
             std::size_t sum = 0;
             for (std::size_t at = 0; at < memory.size(); at += kCacheLine) {
                 sum += memory[at];
             }
             resultSink = resultSink + sum;
         }},
    };
}

} // namespace

void measureAfterLoads(const std::string& discoveryPath, const std::function<void()>& baselineQuery,
                       const AfterLoadsSettings& settings) {
    const std::vector<unsigned char> memory(kReadBytes, 1);
    const std::vector<NamedWork> works = piecesOfWork(memory);
    std::vector<Work> runs;
    for (const NamedWork& work : works) {
        runs.push_back(work.run);
    }
    const Loader loader{baselineQuery, [&discoveryPath](const Work& work) {
                            std::string errorText;
                            const auto held = kx::DynamicLibrary::load(discoveryPath, errorText);
                            work();
                        }};
    const std::vector<ConditionTimes> times =
        runConditions(runs, loader, settings.rounds, settings.manyLoads);

    std::printf("\nwork right after the loader's, %d rounds; medians in us, the differences taken "
                "within each round:\n",
                settings.rounds);
    const std::string many = std::to_string(settings.manyLoads) + " loads";
    std::printf("%-15s %8s %8s %8s %9s  %15s %15s\n", "work", "no load", "mapped", "unmapped",
                many.c_str(), "unmapped-mapped", (many + "-none").c_str());
    for (std::size_t w = 0; w < works.size(); ++w) {
        const ConditionRow row = summarize(times[w]);
        std::printf("%-15s %8.2f %8.2f %8.2f %9.2f  %15.2f %15.2f\n", works[w].name,
                    row.medians[kNoLoad], row.medians[kMapped], row.medians[kUnmapped],
                    row.medians[kManyLoads], row.unmappedLessMapped, row.manyLoadsLessNone);
    }
}

} // namespace kxbench
