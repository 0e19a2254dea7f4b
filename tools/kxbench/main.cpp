// kxbench: what a query through KXProvider.dll costs, beside the work it cannot avoid: loading
// the discovery library, calling it and freeing it again. The two are measured in alternation
// within one run, so that the machine's noise falls on both alike.

#include "DiscoveryNames.h"
#include "HostServicesControl.h"
#include "KXProvider.h"
#include "Median.h"
#include "ProgramFolder.h"

#include <CLI/CLI.hpp>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct KeyKind {
    const char* name;
    const char* key;
};

const KeyKind kKeyKinds[] = {
    {"decimal", "KX_System.ChipsetVersion"},
    {"version", "KX_System.FWVersion"},
    {"identifier", "KX_System.OEMId"},
    {"manufacturer", "KX_System.SystemManufacturer"},
    {"component", "KX_System.Firmware.LOCL.FwVer"},
    {"unknown", "KX_System.NotAKey"},
};

struct Settings {
    int rounds = 400;
    int threadRounds = 9;
    int threadQueries = 60;
    std::vector<int> threadCounts = {1, 2, 4, 8};
    std::string threadKind = "mixed";
};

template <typename Function> Function symbol(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

class Bench {
public:
    explicit Bench(const std::string& folder)
        : discoveryPath_(folder + kxtools::kSampleDiscoveryFolder + kx::kDiscoveryLibraryName),
          provider_(LoadLibraryA((folder + kx::kProviderLibraryName).c_str())) {
        if (provider_ == nullptr) {
            throw std::runtime_error("cannot load " + folder + kx::kProviderLibraryName);
        }
        getValue_ = symbol<kx::GetValueFn>(provider_, kx::kGetValueExportName);
        hostservices::setSetting(kx::kBinPathSetting, folder + kxtools::kSampleDiscoveryFolder);
        if (getValue_ == nullptr || !baselineQuery() || !providerQuery(kKeyKinds[0].key)) {
            throw std::runtime_error("the provider or the stand-in discovery library fails");
        }
    }
    ~Bench() { FreeLibrary(provider_); }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    bool providerQuery(const std::string& key) const {
        std::vector<std::string> values;
        return getValue_(key, values);
    }

    // The floor of every query: the discovery library loaded, called once and freed.
    bool baselineQuery() const {
        const HMODULE library = LoadLibraryA(discoveryPath_.c_str());
        if (library == nullptr) {
            return false;
        }
        const auto getUpdKxInfo = symbol<kx::GetUpdKxInfoFn>(library, kx::kDiscoveryEntryName);
        kx::KxSystemInfo record = kx::makeBlankRecord();
        const bool filled = getUpdKxInfo != nullptr && getUpdKxInfo(&record) == 0;
        FreeLibrary(library);
        return filled;
    }

private:
    std::string discoveryPath_;
    HMODULE provider_;
    kx::GetValueFn getValue_ = nullptr;
};

// Microseconds taken by one call of work.
double timeCall(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Queries per second of threads running perThread calls of work each, all at once.
double throughput(int threads, int perThread, const std::function<void()>& work) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            ++ready;
            while (!go.load()) {
                std::this_thread::yield();
            }
            for (int i = 0; i < perThread; ++i) {
                work();
            }
        });
    }
    while (ready.load() != threads) {
        std::this_thread::yield();
    }
    const auto start = Clock::now();
    go = true;
    for (std::thread& worker : workers) {
        worker.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return threads * perThread / seconds;
}

// One query of each, in alternating order, per round and key kind: the median of many single
// queries is robust against the bursts of a shared machine.
void measureKeyKinds(const Bench& bench, const Settings& settings) {
    const std::size_t kinds = std::size(kKeyKinds);
    std::vector<std::vector<double>> provider(kinds), baseline(kinds);
    const auto floor = [&bench] { bench.baselineQuery(); };
    for (int round = 0; round < settings.rounds; ++round) {
        for (std::size_t k = 0; k < kinds; ++k) {
            const std::string key = kKeyKinds[k].key;
            const auto viaProvider = [&bench, &key] { bench.providerQuery(key); };
            if ((round + static_cast<int>(k)) % 2 == 0) {
                provider[k].push_back(timeCall(viaProvider));
                baseline[k].push_back(timeCall(floor));
            } else {
                baseline[k].push_back(timeCall(floor));
                provider[k].push_back(timeCall(viaProvider));
            }
        }
    }
    std::printf("median time per query over %d queries of each, interleaved:\n", settings.rounds);
    std::printf("%-13s %14s %14s\n", "key kind", "TN_GetValue", "baseline");
    for (std::size_t k = 0; k < kinds; ++k) {
        const double a = kxbench::median(provider[k]);
        const double b = kxbench::median(baseline[k]);
        std::printf("%-13s %11.1f us %11.1f us   ratio %.3f\n", kKeyKinds[k].name, a, b, a / b);
    }
}

// The index of the named key kind, or -1 for "mixed" (every kind in turn).
int keyKindIndex(const std::string& name) {
    for (std::size_t k = 0; k < std::size(kKeyKinds); ++k) {
        if (name == kKeyKinds[k].name) {
            return static_cast<int>(k);
        }
    }
    return -1;
}

void measureThreads(const Bench& bench, const Settings& settings) {
    const int onlyKind = keyKindIndex(settings.threadKind);
    std::printf("\nthroughput, median of %d rounds, %d queries per thread, key kind %s:\n",
                settings.threadRounds, settings.threadQueries, settings.threadKind.c_str());
    std::printf("%-8s %16s %16s\n", "threads", "TN_GetValue", "baseline");
    for (const int threads : settings.threadCounts) {
        std::vector<double> provider, baseline;
        std::atomic<unsigned> next{0};
        const auto viaProvider = [&] {
            const std::size_t kind =
                onlyKind < 0 ? next++ % std::size(kKeyKinds) : static_cast<std::size_t>(onlyKind);
            bench.providerQuery(kKeyKinds[kind].key);
        };
        const auto floor = [&] { bench.baselineQuery(); };
        for (int round = 0; round < settings.threadRounds; ++round) {
            if (round % 2 == 0) {
                provider.push_back(throughput(threads, settings.threadQueries, viaProvider));
            }
            baseline.push_back(throughput(threads, settings.threadQueries, floor));
            if (round % 2 != 0) {
                provider.push_back(throughput(threads, settings.threadQueries, viaProvider));
            }
        }
        const double a = kxbench::median(provider);
        const double b = kxbench::median(baseline);
        // As for the times above: TN_GetValue's cost over the baseline's.
        std::printf("%-8d %12.0f q/s %12.0f q/s   ratio %.3f\n", threads, a, b, b / a);
    }
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app("kxbench: the cost of a query through KXProvider.dll beside loading, calling "
                 "and freeing the discovery library alone",
                 "kxbench");
    Settings settings;
    app.add_option("--rounds", settings.rounds,
                   "Queries of each key kind, and as many baseline calls")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--thread-rounds", settings.threadRounds, "Rounds per thread count")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--thread-queries", settings.threadQueries, "Queries per thread and round")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    app.add_option("--threads", settings.threadCounts, "Thread counts to measure")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    std::vector<std::string> kindNames = {"mixed"};
    for (const KeyKind& kind : kKeyKinds) {
        kindNames.emplace_back(kind.name);
    }
    app.add_option("--thread-kind", settings.threadKind,
                   "Key kind of the threaded queries: mixed (every kind in turn) or one kind")
        ->capture_default_str()
        ->check(CLI::IsMember(kindNames));
    CLI11_PARSE(app, argc, argv);

    try {
        hostservices::setLogEcho(false);
        const Bench bench(kxtools::programFolder());
        measureKeyKinds(bench, settings);
        measureThreads(bench, settings);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kxbench: %s\n", error.what());
        return 2;
    }
    return 0;
}
