#include "AfterLoads.h"

#include "CallTime.h"
#include "LoadedModule.h"
#include "RatioStatistics.h"
#include "TextForms.h"

#include <array>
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

using Work = std::function<void()>;

// Where the pieces of work leave their results, so that none is optimised away.
volatile std::size_t resultSink = 0;

struct NamedWork {
    const char* name;
    Work run;
};

// As many allocations as the identifier's Boost.Format makes, of similar sizes.
constexpr int kAllocations = 40;
constexpr std::size_t kReadBytes = 256 * 1024;
constexpr std::size_t kCacheLine = 64;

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
             std::size_t sum = 0;
             for (std::size_t at = 0; at < memory.size(); at += kCacheLine) {
                 sum += memory[at];
             }
             resultSink = resultSink + sum;
         }},
    };
}

// later[i] - earlier[i] for each round i.
std::vector<double> pairedDifferences(const std::vector<double>& later,
                                      const std::vector<double>& earlier) {
    std::vector<double> differences;
    for (std::size_t i = 0; i < later.size(); ++i) {
        differences.push_back(later[i] - earlier.at(i));
    }
    return differences;
}

// A condition runs what comes before the timed work, times it, and undoes what it set up.
using Condition = std::function<double(const Work&)>;

} // namespace

void measureAfterLoads(const std::string& discoveryPath, const std::function<void()>& baselineQuery,
                       const AfterLoadsSettings& settings) {
    const std::vector<unsigned char> memory(kReadBytes, 1);
    const std::vector<NamedWork> works = piecesOfWork(memory);
    const std::array<Condition, 4> conditions = {
        [](const Work& work) { return timeCall(work); },
        [&](const Work& work) {
            const kxtools::LoadedModule held(discoveryPath);
            baselineQuery();
            return timeCall(work);
        },
        [&](const Work& work) {
            baselineQuery();
            return timeCall(work);
        },
        [&](const Work& work) {
            for (int load = 0; load < settings.manyLoads; ++load) {
                baselineQuery();
            }
            return timeCall(work);
        },
    };
    enum : std::size_t { kNoLoad, kMapped, kUnmapped, kManyLoads };

    // times[work][condition][round]; each measurement starts from the work just run once, so
    // that only what the condition puts between the two runs differs.
    std::vector<std::array<std::vector<double>, 4>> times(works.size());
    for (int round = 0; round < settings.rounds; ++round) {
        for (std::size_t w = 0; w < works.size(); ++w) {
            for (std::size_t step = 0; step < conditions.size(); ++step) {
                const std::size_t c = round % 2 == 0 ? step : conditions.size() - 1 - step;
                works[w].run();
                times[w][c].push_back(conditions[c](works[w].run));
            }
        }
    }

    std::printf("\nwork right after the loader's, %d rounds; medians in us, the differences taken "
                "within each round:\n",
                settings.rounds);
    const std::string many = std::to_string(settings.manyLoads) + " loads";
    std::printf("%-15s %8s %8s %8s %9s  %15s %15s\n", "work", "no load", "mapped", "unmapped",
                many.c_str(), "unmapped-mapped", (many + "-none").c_str());
    for (std::size_t w = 0; w < works.size(); ++w) {
        const auto& t = times[w];
        std::printf("%-15s %8.2f %8.2f %8.2f %9.2f  %15.2f %15.2f\n", works[w].name,
                    percentile(t[kNoLoad], 0.5), percentile(t[kMapped], 0.5),
                    percentile(t[kUnmapped], 0.5), percentile(t[kManyLoads], 0.5),
                    percentile(pairedDifferences(t[kUnmapped], t[kMapped]), 0.5),
                    percentile(pairedDifferences(t[kManyLoads], t[kNoLoad]), 0.5));
    }
}

} // namespace kxbench
