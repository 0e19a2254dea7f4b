#pragma once

// kxquery's modes, one row each (kModes in ModeTable.cpp): the flag that chooses it and its
// line in --help, the options it takes, the mode whose flag it may stand beside, and the
// function that runs it. The modes' flags on the command line, the refusals of flags and
// options given together, the help's mode section and the dispatch are all read from that
// table: a new mode is a row there and its function beside it.

#include "HelpText.h"
#include "tools/kxquery/console/OutputStyle.h"

#include <string>
#include <vector>

namespace CLI {
class App;
} // namespace CLI

namespace kxquery {

// What the command line gave.
struct Invocation {
    std::vector<std::string> keys; // or, with --compare, the two record files
    bool all = false;
    bool json = false;
    std::string binPath;
    std::string provider;
    std::string record;
    std::string capture;
    std::string report;
    bool noColor = false;
};

// A mode's run: what was given, how standard output is written, and whether the flag of the
// mode it may stand beside (Mode::combinesWith) was given as well.
struct ModeCall {
    const Invocation& given;
    OutputStyle style;
    bool combined;
};

// The options that some modes take and others refuse, as bits of Mode::takes; every other
// option (--provider, --no-color) is taken in every mode, and the query takes them all.
enum ModeOption : unsigned {
    kKeys = 1U << 0,
    kAll = 1U << 1,
    kJson = 1U << 2,
    kBinPath = 1U << 3,
    kRecord = 1U << 4,
};

struct Mode {
    const char* flag;                    // empty for the query, which no flag chooses
    const char* argument;                // what the flag takes ("FILE"), or empty for a flag alone
    std::string Invocation::*argumentTo; // where that goes, with an argument
    const char* help;                    // its line in --help
    unsigned takes;                      // ModeOption bits
    const char* combinesWith;            // a mode's flag it may be given with, which it then reads
    bool reportsMissingProvider;         // --provider's checks stand aside once the flag is seen
    int (*run)(const ModeCall& call);
};

// Defines every mode's flag on app, which must already define --provider, with the flag's
// argument into invocation.
void defineModeFlags(CLI::App& app, Invocation& invocation);

// Runs the mode that the flags given choose: the first in kModes' order, or the query. Throws
// Failure, naming both, for two modes' flags given together, or for an option given with the
// flag of a mode that does not take it; and whatever the mode throws.
int runChosenMode(const CLI::App& app, const Invocation& given, const OutputStyle& style);

// The modes' lines of --help, in kModes' order.
std::vector<HelpLine> modeHelpLines();

} // namespace kxquery
