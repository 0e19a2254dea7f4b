#pragma once

// Threads kept for every round at one thread count. A round on freshly created threads would
// also time each thread's first steps, and the pair's two rounds would sit further apart by
// the creation of the next threads; kept threads start each round together and straight away.
// A round lasts a set time rather than a set number of calls per thread: under a lock that is
// not fair (the loader's), threads progress unevenly, and a round that waits for the slowest
// thread would time its tail, run on fewer threads, as well.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kxbench {

class WorkerTeam {
public:
    explicit WorkerTeam(int threads);
    ~WorkerTeam();
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;

    // Every thread calls work again and again, all starting at once, until the round's length
    // has passed (at least once each); returns the calls per second, each finished call counted
    // over the time from the start until the last one has finished.
    double runRound(std::chrono::milliseconds length, const std::function<void()>& work);

private:
    void serve();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t round_ = 0;
    bool stopping_ = false;
    const std::function<void()>* work_ = nullptr;
    std::atomic<bool> roundOver_{false};
    int waiting_ = 0;
    int running_ = 0;
    long long calls_ = 0;
    std::vector<std::thread> threads_;
};

} // namespace kxbench
