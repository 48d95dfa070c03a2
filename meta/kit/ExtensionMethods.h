// Helpers shared by the kit's features: short texts for currency amounts and durations,
// sprites from asset links, alpha setters and two collection helpers.
#pragma once

#include "engine/render/Sprite.h"
#include "framework/common/AssetLink.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Image;
class RawImage;
} // namespace Engine

namespace Modules::Quillon {

class ExtensionMethods {
public:
    // 1500 -> "1.5K", 1234567 -> "1.23M"; with isThreeDigits a reduced value above 100 has
    // no decimals and one above 10 one decimal (45678 -> "45.7K"). Suffixes K, M, B, T, then
    // "aa" .. "zz". A value below 1000 is only rounded ("999.6" -> "1000").
    static std::string ToShortFormat(float value, bool isThreeDigits = false);
    static std::string ToShortFormat(int value, bool isThreeDigits = false);
    // "1d:1h", "1h:1m", "2m:5s", "42s": the two largest parts from the largest non-zero one.
    static std::string ToTimeString(std::int64_t seconds);

    // The linked asset loaded at once: a texture wrapped whole into a new sprite (pivot in
    // the centre), a sprite as it is, anything else (or nothing) none.
    static std::shared_ptr<Engine::Sprite> GetSprite(Corvel::AssetLink& link);
    // The same through the link's asynchronous load; the callback always hears the result,
    // none included.
    static void GetSpriteAsync(Corvel::AssetLink& link, std::function<void(std::shared_ptr<Engine::Sprite>)> callback);
    // What a loaded asset is as a sprite (the rule above).
    static std::shared_ptr<Engine::Sprite> ToSprite(Engine::Object* asset);
    static bool IsValid(const Corvel::AssetLink& link) { return !link.assetGUID.empty(); }

    // Sets the alpha, keeps red, green and blue.
    static void SetAlpha(Engine::RawImage* image, float alpha);
    static void SetAlpha(Engine::Image* image, float alpha);

    // A new array one longer with the item at the end; none for none.
    template <class T>
    static std::optional<std::vector<T>> Add(const std::optional<std::vector<T>>& array, T item)
    {
        if (!array) return std::nullopt;
        std::vector<T> longer;
        longer.reserve(array->size() + 1);
        longer.insert(longer.end(), array->begin(), array->end());
        longer.push_back(std::move(item));
        return longer;
    }
    // Every neighbouring pair compares 0 or less.
    template <class T, class Comparison>
    static bool IsSorted(const std::vector<T>& list, Comparison comparison)
    {
        for (std::size_t i = 1; i < list.size(); ++i)
            if (comparison(list[i - 1], list[i]) > 0) return false;
        return true;
    }
};

} // namespace Modules::Quillon
