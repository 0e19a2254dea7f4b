#pragma once

// Loads KXProvider.dll as the provider loads a library and prepares each query's surroundings: the
// bin path setting, the stand-in discovery library's record file and result, and the log.

#include "discovery/DynamicLibrary.h"
#include "provider/interface/KXProvider.h"
#include "standins/hostservices/HostServicesControl.h"
#include "tests/support/CdeclExports.h"
#include "tests/support/RecordBuilder.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace kxtest {

// The program's folder in the ANSI code page, as the 8-bit APIs the tests call take it.
std::string programFolder();

// Folders holding a KXFwScan.dll: the stand-in, and the broken ones for failure tests.
std::string standInFolder();
std::string fixtureFolder(const std::string& name);

// A folder beside the program for the files tests write; each test names its own files.
std::string scratchFolder();

void writeFile(const std::string& path, const std::string& contents);
std::string readFile(const std::string& path);
std::string recordBytes(const RecordBuilder& builder);

struct LogLineParts {
    std::string sourceName;
    std::string sourceLine;
    std::string message;
};
// Splits "<name>[<line>] -> <message>"; all parts empty when the line has another shape.
LogLineParts splitLogLine(const std::string& line);

bool discoveryLibraryLoaded();

class Provider {
public:
    Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    bool getValue(const std::string& key, std::vector<std::string>& values) const {
        return getValue_(key, values);
    }
    GetValueExport exported() const { return getValue_; }

private:
    std::unique_ptr<kx::DynamicLibrary> module_;
    GetValueExport getValue_;
};

} // namespace kxtest
