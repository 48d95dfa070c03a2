// Currency amounts as the content lists them (location rewards) and the currency kinds
// that chest items name.
#pragma once

#include "engine/core/Reflect.h"

#include <optional>
#include <string>
#include <string_view>

namespace Brimrock::Data {

enum class ECurrencyType { Soft = 1, Hard = 2 };

struct CurrencyVo {
    ECurrencyType Type = ECurrencyType::Soft;
    int Amount = 0;
    BRIM_FIELDS(Type, Amount)
};

inline const char* CurrencyTypeName(ECurrencyType type)
{
    switch (type) {
    case ECurrencyType::Soft: return "Soft";
    case ECurrencyType::Hard: return "Hard";
    }
    return "";
}

// The currency a name stands for; nothing for an unknown name (exact spelling).
inline std::optional<ECurrencyType> ParseCurrencyType(std::string_view name)
{
    if (name == "Soft") return ECurrencyType::Soft;
    if (name == "Hard") return ECurrencyType::Hard;
    return std::nullopt;
}

} // namespace Brimrock::Data
