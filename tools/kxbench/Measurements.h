#pragma once

// kxbench's two measurements, each printing its table: single queries in pairs per key kind,
// and throughput per thread count in pairs of rounds.

#include "Bench.h"
#include "Settings.h"

namespace kxbench {

// One query of each side per pair, the order reversed from one pair to the next so that no
// side always runs on the caches and the loader state another leaves (PairRuns.h). By default
// the key kinds take turns within each round. With --loads-between, each kind's pairs run in a
// block of their own, each pair after that many untimed loads of the discovery library: the
// loader's work between two queries of one kind is then set, where otherwise the other kinds'
// queries bring it. The identifier has a second baseline in the same pair: the bare calls and
// its Boost.Format, the floor of its query.
void measureKeyKinds(const Bench& bench, const Settings& settings);

// Per thread count, pairs of rounds: one round of each side, all threads at once, the order
// reversed from one pair to the next. Beside the bare calls, the floor with the identifier's
// text (+Boost.Format): the same calls, with the identifier's Boost.Format for the identifier's
// share of the queries, the work no query of that kind can avoid.
//
// kxbench holds a reference to the discovery library through these rounds, so that every
// load on every thread finds it mapped and only counts a reference. Without it (--unheld), a
// load maps the library only when no other thread holds it at that moment: threads that
// overlap keep it mapped for each other and their queries get a hundred times cheaper, and how
// often that happens flips from one round to the next, so the ratios would mostly measure that
// chance.
void measureThreads(const Bench& bench, const Settings& settings);

} // namespace kxbench
