#pragma once

// kxquery KEY...: loads the provider as a host does and asks it for each key in turn.

#include "discovery/DynamicLibrary.h"
#include "provider/interface/KXProvider.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kxquery {

struct QueryRequest {
    std::vector<std::string> keys;
    bool json;
    bool escapeValues; // KEY=VALUE text on a console
    // UTF-8, handed to the provider as 8-bit text; none for --no-bin-path, where the provider
    // finds no setting, as in a host whose services have none.
    std::optional<std::string> binPath;
    std::string provider; // UTF-8, any language
    std::string record;   // a captured record to replay, or empty
};

// 0 when every key is answered, 1 when some key has no value. Throws Failure when the keys,
// the record file, the stand-in host services, the provider or the discovery chain fail; with
// json, a failure once the query is under way is also one JSON document on standard output.
int runQueries(const QueryRequest& request);

// Loads the provider at path (UTF-8) into module as a query does, its C++ interface checked
// first, and gives its TN_GetValue; throws Failure (exit status 2) saying why it cannot. The
// stand-in host services must be loaded already.
kx::GetValueFn loadProvider(const std::string& path, std::unique_ptr<kx::DynamicLibrary>& module);

} // namespace kxquery
