/*
 * Turns numbers, durations and loaded assets into what the UI shows, and sets the alpha of images.
 * The functions keep no state between calls. The integer ToShortFormat goes through the float one,
 * and both sprite getters end in ToSprite, so a change to either shared function reaches its
 * callers.
 */
#include "meta/kit/ExtensionMethods.h"

#include "engine/core/NumberText.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Image.h"

namespace Modules::Quillon {

namespace {

// The suffix of `divisions` reductions by 1000.
std::string Suffix(int divisions)
{
    switch (divisions) {
    case 0: return {};
    case 1: return "K";
    case 2: return "M";
    case 3: return "B";
    case 4: return "T";
    default: break;
    }
    // Past T the letters double: 5 reductions give "aa", 6 give "bb" and 30 give "zz". The bound
    // keeps the letter within a to z.
    if (divisions > 30) return {};
    const char letter = static_cast<char>('a' + (divisions - 5));
    return std::string(2, letter);
}

} // namespace

std::string ExtensionMethods::ToShortFormat(float value, bool isThreeDigits)
{
    int divisions = 0;
    // Each pass drops three digits: 2500000 becomes 2500, then 2.5, and two divisions make it
    // "2.5M".
    while (value >= 1000.0f) {
        value *= 0.001f;
        ++divisions;
    }
    const std::string suffix = Suffix(divisions);
    if (isThreeDigits) {
        // Decimals shrink as the value grows: 123456 gives "123K" and 12345 gives "12.3K", while
        // 1234 falls through to the two-decimal form, "1.23K".
        if (value > 100.0f) return Engine::Invariant::ToString(value, "F0") + suffix;
        if (value > 10.0f) return Engine::Invariant::ToString(value, "F1") + suffix;
    }
    if (!suffix.empty()) return Engine::Invariant::ToString(value, "0.##") + suffix;
    return Engine::Invariant::ToString(value, "F0");
}

std::string ExtensionMethods::ToShortFormat(int value, bool isThreeDigits)
{
    // A float holds whole numbers exactly up to 16777216; what larger ones lose lies well below
    // the digits the short form shows.
    return ToShortFormat(static_cast<float>(value), isThreeDigits);
}

std::string ExtensionMethods::ToTimeString(std::int64_t seconds)
{
    const std::int64_t days = seconds / 86400;
    const std::int64_t hours = (seconds / 3600) % 24;
    const std::int64_t minutes = (seconds / 60) % 60;
    const std::int64_t rest = seconds % 60;
    // The two largest units are kept and the rest is cut, not rounded: 90061 seconds gives
    // "1d:1h", 3725 gives "1h:2m" and 0 gives "0s".
    if (days > 0) return std::to_string(days) + "d:" + std::to_string(hours) + "h";
    if (hours > 0) return std::to_string(hours) + "h:" + std::to_string(minutes) + "m";
    if (minutes > 0) return std::to_string(minutes) + "m:" + std::to_string(rest) + "s";
    return std::to_string(rest) + "s";
}

std::shared_ptr<Engine::Sprite> ExtensionMethods::ToSprite(Engine::Object* asset)
{
    if (!asset) return nullptr;
    // Loaded assets are shared; a bare object (not owned by a pointer) gives none.
    Engine::ObjectPtr owner = asset->weak_from_this().lock();
    // A sprite asset comes back as the same shared object, not a copy.
    if (auto sprite = std::dynamic_pointer_cast<Engine::Sprite>(owner)) return sprite;
    if (auto owned = std::dynamic_pointer_cast<Engine::Texture2D>(owner)) {
        const Engine::Texture2D* texture = owned.get();
        // Each call on a texture makes a new sprite over its full area with a centred pivot, so a
        // caller that needs it repeatedly should keep the result.
        auto sprite = Engine::Sprite::Create(owned, Engine::Rect(0.0f, 0.0f, static_cast<float>(texture->Width()),
                                                                 static_cast<float>(texture->Height())),
                                             Engine::Vector2(0.5f, 0.5f));
        sprite->SetName(texture->Name());
        return sprite;
    }
    return nullptr;
}

std::shared_ptr<Engine::Sprite> ExtensionMethods::GetSprite(Corvel::AssetLink& link) { return ToSprite(link.GetAsset()); }

void ExtensionMethods::GetSpriteAsync(Corvel::AssetLink& link, std::function<void(std::shared_ptr<Engine::Sprite>)> callback)
{
    // A link that names no loadable file never hears back from its load: answer none now.
    if (!link.IsLoaded() && !link.IsResource() && !link.IsStreamingAsset()) {
        if (callback) callback(nullptr);
        return;
    }
    // The callback is copied into the lambda, so it outlives this call; a null asset reaches it as
    // a null sprite.
    link.GetAssetAsync([callback](Engine::Object* asset) {
        if (callback) callback(ToSprite(asset));
    });
}

void ExtensionMethods::SetAlpha(Engine::RawImage* image, float alpha)
{
    if (image) image->color.a = alpha;
}

void ExtensionMethods::SetAlpha(Engine::Image* image, float alpha)
{
    // Changes alpha alone and keeps the tint; a null image is ignored.
    if (image) image->color.a = alpha;
}

} // namespace Modules::Quillon
