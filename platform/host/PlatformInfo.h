// The store target of the build, as the platform bridge reports it.
#pragma once

#include "framework/common/BuildInfo.h"

namespace Modules::Platform {

class PlatformInfo {
public:
    // The shipped Android build answers GooglePlay.
    static Corvel::AndroidTarget AndroidTarget() { return Corvel::AndroidTarget::GooglePlay; }
};

} // namespace Modules::Platform
