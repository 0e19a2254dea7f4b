// The record-to-text step per key kind, beside the bare call its text form cannot avoid,
// measured in the same run; prints each pair's ratio at the end.

#include "provider/RecordValues.h"
#include "tools/kxbench/BareIdentifier.h"
#include "tools/kxbench/BenchKeyKinds.h"

extern "C" {
#include "standins/kxfwscan/SampleRecord.h"
}

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The record is built on the first call and kept for the whole run, so the provider loops and the
// bare loops read the same bytes.
const kx::KxSystemInfo& sampleRecord() {
    static const kx::KxSystemInfo record = [] {
        kx::KxSystemInfo filled = kx::makeBlankRecord();
        // The filler takes raw bytes, hence the cast, and starts from the blank record that a real
        // fetch also hands over.
        fillSampleRecord(reinterpret_cast<unsigned char*>(&filled));
        return filled;
    }();
    return record;
}

std::string streamVersion(const kx::VersionQuad& quad) {
    std::ostringstream stream;
    stream << quad.parts[0] << '.' << quad.parts[1] << '.' << quad.parts[2] << '.' << quad.parts[3];
    return stream.str();
}

using BareFunction = std::string (*)(const kx::KxSystemInfo&);

// The bare call of each key kind that has a text form to compare with (the unknown key has
// none), by kind name.
struct BareCall {
    // Matched by text against the names in kBenchKeyKinds; a name that differs there leaves that
    // kind without a bare row.
    const char* kind;
    BareFunction call;
};

const BareCall kBareCalls[] = {
    {"decimal",
     [](const kx::KxSystemInfo& record) {
         std::ostringstream stream;
         stream << record.chipsetVersion;
         return stream.str();
     }},
    {"version",
     [](const kx::KxSystemInfo& record) { return streamVersion(record.firmwareVersion); }},
    {"identifier",
     [](const kx::KxSystemInfo& record) { return kxbench::bareIdentifierText(record.oemId); }},
    {"manufacturer",
     [](const kx::KxSystemInfo& record) {
         // The field need not end in a NUL, so the search stops at its size: "AB" and a NUL give
         // length 2, a full field gives its whole size.
         const char* bytes = record.systemManufacturer;
         const void* nul = std::memchr(bytes, '\0', sizeof record.systemManufacturer);
         const std::size_t length =
             nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - bytes)
                            : sizeof record.systemManufacturer;
         return std::string(bytes, length);
     }},
    {"component",
     [](const kx::KxSystemInfo& record) {
         // Entry 2 is read by index, so the bare time holds no search for a component.
         return streamVersion(record.components[2].firmwareVersion);
     }},
};

// Runs only while benchmarks are registered, so the text comparisons are in no measured time. Null
// means the kind has no bare call.
BareFunction bareCallOf(const char* kind) {
    for (const BareCall& bare : kBareCalls) {
        if (std::strcmp(bare.kind, kind) == 0) {
            return bare.call;
        }
    }
    return nullptr;
}

// Collects each benchmark's time (the median, with --benchmark_repetitions) while printing
// as usual.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Repetitions share one run name and each overwrites the last; the median is reported
            // after them and stays. Times of 50, 52 and 60 leave 60 first, then 52.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                nanoseconds_[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Gives 0 for a name that never ran, such as one left out by a filter, which main takes as
    // nothing to compare with.
    double nanoseconds(const std::string& name) const {
        const auto found = nanoseconds_.find(name);
        return found == nanoseconds_.end() ? 0.0 : found->second;
    }

private:
    std::map<std::string, double> nanoseconds_;
};

} // namespace

int main(int argc, char** argv) {
    for (const kxbench::BenchKeyKind& kind : kxbench::kBenchKeyKinds) {
        // Copied into the lambda, which runs long after this loop has ended; building the string
        // is thus not timed either.
        const std::string key = kind.key;
        benchmark::RegisterBenchmark(
            (std::string("provider/") + kind.name).c_str(), [key](benchmark::State& state) {
                for (auto _ : state) {
                    auto value = kx::lookupRecordValue(key, sampleRecord());
                    // Keeps the compiler from dropping a result nobody reads. Making and
                    // destroying the value stays inside the measured loop.
                    benchmark::DoNotOptimize(value);
                }
            });
        if (const BareFunction bare = bareCallOf(kind.name)) {
            benchmark::RegisterBenchmark((std::string("bare/") + kind.name).c_str(),
                                         [bare](benchmark::State& state) {
                                             for (auto _ : state) {
                                                 auto value = bare(sampleRecord());
                                                 benchmark::DoNotOptimize(value);
                                             }
                                         });
        }
    }
    // Takes the library's own flags out of argv, so whatever is left after it is an unknown
    // argument and ends the program.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    CollectingReporter reporter;
    // The reporter replaces the default console one and must outlive the run, as the table below
    // reads its times.
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-13s %12s %12s\n", "key kind", "provider", "bare call");
    for (const kxbench::BenchKeyKind& kind : kxbench::kBenchKeyKinds) {
        const double provider = reporter.nanoseconds(std::string("provider/") + kind.name);
        const double bare = reporter.nanoseconds(std::string("bare/") + kind.name);
        // Also guards the division: 120 ns against 80 ns prints ratio 1.500, while a missing bare
        // time prints a dash.
        if (bare > 0) {
            std::printf("%-13s %9.1f ns %9.1f ns   ratio %.3f\n", kind.name, provider, bare,
                        provider / bare);
        } else {
            std::printf("%-13s %9.1f ns %12s\n", kind.name, provider, "-");
        }
    }
    benchmark::Shutdown();
    return 0;
}
