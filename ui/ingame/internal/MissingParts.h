// The phrase a view's MissingParts gives (see ui/core/MissingFields.h).
#pragma once

#include "ui/core/MissingFields.h"

namespace Brimrock::Ui::Internal {

using Pellik::MissingFields;

} // namespace Brimrock::Ui::Internal
