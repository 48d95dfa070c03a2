// The content's form of a reference to another project file by GUID (room maps of a
// location, shop icons and models), with two pool options that are stored, not acted on.
#pragma once

#include "engine/core/Reflect.h"
#include "framework/common/AssetLink.h"

namespace Brimrock::Data {

struct AssetLinkWrapper {
    Corvel::AssetLink link;
    bool shouldUsePool = true;
    int preInstantiateCount = 1;
    BRIM_FIELDS(link, shouldUsePool, preInstantiateCount)
};

} // namespace Brimrock::Data
