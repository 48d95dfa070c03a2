// One row of hero or enemy stats imported from the content spreadsheet.
#pragma once

#include "engine/core/Reflect.h"
#include "game/services/data/AssetData.h"

#include <string>

namespace Brimrock::Data {

struct CharacterRemoteData : AssetBaseData<std::string> {
    int hp = 0;
    int atk = 0;
    float atkSpeed = 0.0f;
    float movementSpeed = 0.0f;
    float atkRadius = 0.0f;
    float bulletRange = 0.0f; // not in the spreadsheet: stays 0 in imported rows
    float bulletSpeed = 0.0f; // likewise

    BRIM_FIELDS_DERIVED(AssetBaseData<std::string>, hp, atk, atkSpeed, movementSpeed, atkRadius, bulletRange,
                        bulletSpeed)
};

} // namespace Brimrock::Data
