#include "WorkerTeam.h"

#include <chrono>

namespace kxbench {

WorkerTeam::WorkerTeam(int threads) {
    threads_.reserve(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        threads_.emplace_back([this] { serve(); });
    }
}

WorkerTeam::~WorkerTeam() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& thread : threads_) {
        thread.join();
    }
}

double WorkerTeam::runRound(std::chrono::milliseconds length, const std::function<void()>& work) {
    const int threads = static_cast<int>(threads_.size());
    std::unique_lock<std::mutex> lock(mutex_);
    // Every thread waits for the round first, so that none is still being scheduled in
    // when the clock starts.
    changed_.wait(lock, [&] { return waiting_ == threads; });
    work_ = &work;
    roundOver_ = false;
    running_ = threads;
    calls_ = 0;
    ++round_;
    const auto start = std::chrono::steady_clock::now();
    changed_.notify_all();
    lock.unlock();
    std::this_thread::sleep_for(length);
    roundOver_ = true;
    lock.lock();
    changed_.wait(lock, [&] { return running_ == 0; });
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return static_cast<double>(calls_) / seconds;
}

void WorkerTeam::serve() {
    std::unique_lock<std::mutex> lock(mutex_);
    std::uint64_t done = round_;
    for (;;) {
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return stopping_ || round_ != done; });
        --waiting_;
        if (stopping_) {
            return;
        }
        done = round_;
        const std::function<void()>& work = *work_;
        lock.unlock();
        // At least one call each, so that a round always has a rate, even when a thread is
        // scheduled in only after the round's length has passed.
        long long calls = 0;
        do {
            work();
            ++calls;
        } while (!roundOver_);
        lock.lock();
        calls_ += calls;
        if (--running_ == 0) {
            changed_.notify_all();
        }
    }
}

} // namespace kxbench
