// The optional pieces of the services hub that the level reads: the developer menu's
// values live in another library, which a program may leave out (the level then runs
// without them).
#pragma once

#include "game/services/dev/IUaService.h"

#include <memory>

namespace Brimrock::Level::internal {

// The developer service, or nullptr when the program does not link it.
std::shared_ptr<Ua::IUaService> TryUaService();

} // namespace Brimrock::Level::internal
