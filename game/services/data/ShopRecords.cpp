/*
 * Finds the icon for a currency by scanning the authored list in order.
 */
#include "game/services/data/ShopRecords.h"

#include "framework/common/CustomDebug.h"

namespace Brimrock::Data {

std::shared_ptr<Engine::Sprite> IconSettings::GetCurrencyIcon(const CurrencyVo& currency) const
{
    // A matching entry with a null Sprite still ends the search, without the error line.
    for (const CurrencySprite& entry : CurrencySprites)
        if (entry.Type == currency.Type) return entry.Sprite;
    Corvel::CustomDebug::LogError(std::string("IconSettings error currency sprite not found ") + CurrencyTypeName(currency.Type));
    return nullptr;
}

} // namespace Brimrock::Data
