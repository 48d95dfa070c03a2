// Currency amounts (location and chest rewards, the player's wallet) and the currency
// kinds that chest items name.
//
// JSON form: {"currency_type": "Soft", "Amount": 50}. The reader also takes the content
// files' older form with the kind as its number ({"Type": 1, "Amount": 50}); a kind that
// is neither is an error of the read and leaves the record as it was.
#pragma once

#include "engine/content/Json.h"
#include "engine/core/Reflect.h"

#include <optional>
#include <string>
#include <string_view>

namespace Brimrock::Data {

enum class ECurrencyType { Soft = 1, Hard = 2 };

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

struct CurrencyVo {
    static constexpr const char* TypeKey = "currency_type";
    static constexpr const char* LegacyTypeKey = "Type";
    static constexpr const char* AmountKey = "Amount";

    ECurrencyType Type = ECurrencyType::Soft;
    int Amount = 0;
    BRIM_FIELDS(Type, Amount)

    CurrencyVo() = default;
    CurrencyVo(ECurrencyType type, int amount) : Type(type), Amount(amount) {}

    friend bool operator==(const CurrencyVo&, const CurrencyVo&) = default;

    // "Type: Soft, Amount: 50" (logs only).
    std::string ToString() const;

    void ReadJson(const Engine::Json::Value& value, Engine::Json::ReadContext& ctx);
    void WriteJson(Engine::Json::Value& value, Engine::Json::WriteContext& ctx) const;
};

} // namespace Brimrock::Data
