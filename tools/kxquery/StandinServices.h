#pragma once

// kxquery's stand-in host services, loaded at run time from kxquery's own folder instead of
// imported: kxquery starts without them, so that it can say so when they are missing, and the
// provider, which imports them by their name, gets the copy that is loaded already.

#include "discovery/DynamicLibrary.h"
#include "standins/hostservices/HostServicesControl.h"

#include <memory>

namespace kxquery {

class StandinServices {
public:
    // Loads the stand-in from kxquery's folder by its full path; throws Failure (exit status 2)
    // when it is missing or is no stand-in.
    StandinServices();

    const hostservices::ControlTable& controls() const { return *controls_; }

private:
    std::unique_ptr<kx::DynamicLibrary> module_;
    const hostservices::ControlTable* controls_;
};

} // namespace kxquery
