/*
 * Picks which variant of an item plays, turns semitones into playback rates and multiplies volumes
 * up a chain of categories. SoundsCategory::Initialize hands owner links down to its items, and
 * SoundItem::Initialize passes them to the sub-items and computes the cumulative shares. The
 * random pick reads those shares, so an item must be initialized before ChooseRandomSubitem can
 * give a weighted result. The pick also depends on lastChosen, which ChooseSubItems writes and the
 * next pick reads. Category questions go the other way, from a category to its parents, which are
 * resolved by name through the manager.
 */
#include "modules/audio/SoundTable.h"

#include "engine/content/Serialization.h"
#include "engine/math/Random.h"
#include "framework/common/CustomDebug.h"
#include "modules/audio/SoundsManager.h"

#include <cmath>
#include <limits>

namespace Modules::Audio::Legacy {

using Corvel::CustomDebug;

const char* ToString(SoundClipType type)
{
    switch (type) {
    case SoundClipType::Unknown: return "Unknown";
    case SoundClipType::Clip: return "Clip";
    case SoundClipType::StreamingClip: return "StreamingClip";
    case SoundClipType::Native: return "Native";
    }
    // Reached by a value outside the enum, such as a cast integer.
    return "Unknown";
}

// ---------------------------------------------------------------- utility

namespace {

// The function-local static is built on first use. It is returned by reference so that
// SetRandomSource can replace the one source RandomRange reads.
SoundUtility::RandomSource& Source()
{
    static SoundUtility::RandomSource source;
    return source;
}

} // namespace

// 12 semitones give 2, -12 give 0.5 and 0 leaves the rate at 1.
float SoundUtility::TransformPitch(float pitchSemiTones) { return std::pow(2.0f, pitchSemiTones / 12.0f); }

float SoundUtility::RandomRange(float min, float max)
{
    if (const RandomSource& source = Source()) return source(min, max);
    return Engine::Random::Range(min, max);
}

void SoundUtility::SetRandomSource(RandomSource source) { Source() = std::move(source); }

// ---------------------------------------------------------------- sub-items

SoundClipType SoundSubItem::SubItemType()
{
    if (clip) return SoundClipType::Clip;
    if (!clipref.StreamingAssetPath().empty()) return SoundClipType::StreamingClip;
    return SoundClipType::Unknown;
}

std::shared_ptr<Engine::AudioClip> SoundSubItem::Clip()
{
    // An Unknown variant also takes the path below, so its reference is still asked for an asset.
    if (SubItemType() == SoundClipType::Clip) return clip;
    return clipref.GetAsset<Engine::AudioClip>();
}

void SoundSubItem::SetClip(const std::shared_ptr<Engine::Object>& value)
{
    // The cast gives null for an object that is not an AudioClip, while the reference is still
    // made from that object.
    clip = std::dynamic_pointer_cast<Engine::AudioClip>(value);
    clipref = Corvel::AssetLink(value.get());
}

float SoundSubItem::GetPitch()
{
    // Multiplying rates adds semitones: a shift of 12 with a draw of -12 gives 2 * 0.5 = 1. With
    // RandomPitch at 0 nothing is drawn, so a set random source is not advanced.
    const float random = RandomPitch != 0.0f ? SoundUtility::TransformPitch(SoundUtility::RandomRange(-RandomPitch, RandomPitch)) : 1.0f;
    return SoundUtility::TransformPitch(PitchShift) * random;
}

// ---------------------------------------------------------------- items

void SoundItem::Initialize(const std::shared_ptr<SoundsCategory>& owner)
{
    category = owner;
    // shared_from_this needs the item to be held by a shared_ptr already; the sub-items keep just
    // a weak link to it.
    auto self = std::static_pointer_cast<SoundItem>(shared_from_this());
    for (const auto& sub : subItems)
        if (sub) sub->Initialize(self);
    ComputeNormalizedProbability();
}

// Turns the weights into running shares: weights 1, 1, 2 become 0.25, 0.5, 1. Null entries are
// passed over here and count as share 0 in the pick.
void SoundItem::ComputeNormalizedProbability()
{
    float sum = 0.0f;
    for (const auto& sub : subItems)
        if (sub) sum += sub->Probability;
    // All weights 0: no variant has a share. The comparisons of the random pick then
    // match none, and the last variant plays.
    const bool none = !(sum > 0.0f);
    // Adds in the same order as the sum above, so the last share comes out as exactly 1.
    // ChooseRandomSubitem compares a share with 1.0f.
    float running = 0.0f;
    for (const auto& sub : subItems) {
        if (!sub) continue;
        running += sub->Probability;
        sub->summedProbability = none ? std::numeric_limits<float>::quiet_NaN() : running / sum;
    }
}

// Steps on from lastChosen and wraps: with length 3, -1 gives 0 and 2 gives 0 again. It stores
// nothing; ChooseSubItems records the pick.
int SoundItem::ChooseNextSubItem(int length)
{
    int next = lastChosen + 1;
    if (next >= length) next = 0;
    return next;
}

// Returns the first index whose cumulative share exceeds a random draw. To bar a repeat, the last
// pick's share is cut out of the range and later shares move down by it. With shares 0.25, 0.5, 1
// and last pick 0, the draw lies in [0, 0.75]; index 1 is compared as 0.5 - 0.25 = 0.25, so a draw
// of 0.1 picks 1 and 0.6 picks 2.
int SoundItem::ChooseRandomSubitem(bool allowSameElementTwiceInRow)
{
    const int n = static_cast<int>(subItems.size());
    auto summed = [this](int i) { return i < 0 || !subItems[static_cast<std::size_t>(i)] ? 0.0f : subItems[static_cast<std::size_t>(i)]->summedProbability; };
    // A stored pick past the end of a shortened list counts as no pick.
    const int last = lastChosen < n ? lastChosen : -1;
    float excluded = 0.0f;
    float upper = 1.0f;
    if (!allowSameElementTwiceInRow) {
        if (last >= 0) excluded = summed(last) - summed(last - 1);
        upper = 1.0f - excluded;
    }
    // NaN shares (all weights 0) leave nothing to draw from.
    const float r = std::isnan(upper) ? 0.0f : SoundUtility::RandomRange(0.0f, upper);
    if (n <= 1) return 0;
    for (int i = 0; i < n - 1; ++i) {
        // A last pick whose cumulative share is 1 is not skipped, since nothing after it has
        // weight. With weights 1 and 0, variant 0 therefore repeats.
        if (!allowSameElementTwiceInRow && i == last && summed(i) != 1.0f) continue;
        float compared = summed(i);
        if (!allowSameElementTwiceInRow && i > last) compared -= excluded;
        if (compared > r) return i;
    }
    return n - 1;
}

std::shared_ptr<SoundSubItem> SoundItem::ChooseSubItems(SoundPickSubItemMode pickMode)
{
    const int n = static_cast<int>(subItems.size());
    if (n == 0) return nullptr;
    int index = 0;
    // A single variant plays in whatever mode is given, Disabled included. With two or more,
    // Disabled returns before lastChosen is touched.
    if (n >= 2) {
        switch (pickMode) {
        case SoundPickSubItemMode::Disabled: return nullptr;
        case SoundPickSubItemMode::Random: index = ChooseRandomSubitem(true); break;
        case SoundPickSubItemMode::RandomNotSameTwice: index = ChooseRandomSubitem(false); break;
        case SoundPickSubItemMode::Sequence:
        case SoundPickSubItemMode::Simultaneously: index = ChooseNextSubItem(n); break;
        default: return nullptr;
        }
    }
    lastChosen = index;
    return subItems[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------- categories

SoundsCategory::SoundsCategory(SoundsManager* manager) : soundsManager(manager) {}

SoundsManager* SoundsCategory::GetSoundsManager() const { return soundsManager.Get(); }

void SoundsCategory::SetSoundsManager(SoundsManager* manager) { soundsManager = manager; }

void SoundsCategory::Initialize(SoundsManager* manager)
{
    soundsManager = manager;
    auto self = std::static_pointer_cast<SoundsCategory>(shared_from_this());
    for (const auto& item : AudioItems)
        if (item) item->Initialize(self);
}

std::shared_ptr<SoundsCategory> SoundsCategory::ParentCategory()
{
    if (parentCategoryName.empty()) return nullptr;
    // The cached parent is not compared with the name again, so a change of parent should go
    // through SetParentCategory, which replaces both.
    if (std::shared_ptr<SoundsCategory> known = parentCategory.lock()) return known;
    SoundsManager* manager = soundsManager.Get();
    if (!manager) {
        CustomDebug::LogWarning("_audioController == null");
        return nullptr;
    }
    std::shared_ptr<SoundsCategory> found = manager->GetCategory(parentCategoryName);
    // A failed lookup stores null, so the next call searches again.
    parentCategory = found;
    return found;
}

void SoundsCategory::SetParentCategory(const std::shared_ptr<SoundsCategory>& value)
{
    parentCategory = value;
    parentCategoryName = value ? value->Name : std::string();
}

namespace {

// Whether `candidate` is one of the first `steps` + 1 categories of the chain from `start`.
bool SeenInChain(const SoundsCategory* start, const SoundsCategory* candidate, int steps)
{
    const SoundsCategory* at = start;
    for (int i = 0; i <= steps && at; ++i) {
        if (at == candidate) return true;
        std::shared_ptr<SoundsCategory> next = const_cast<SoundsCategory*>(at)->ParentCategory();
        at = next.get(); // kept alive by the table that owns it
    }
    return false;
}

} // namespace

// The parents are followed by name even before anything else resolved them: a parent's
// volume applies from the first play. A chain that comes back on itself would never end;
// it is cut at the first repeat.
template <class F>
static bool WalkUp(SoundsCategory* start, F&& visit)
{
    // Counts the parents visited so far, which tells SeenInChain how far to look. For A -> B -> A,
    // B is checked against A alone, then the second A is found among A and B and the walk ends.
    int steps = 0;
    if (visit(*start)) return true;
    for (std::shared_ptr<SoundsCategory> at = start->ParentCategory(); at; at = at->ParentCategory()) {
        if (SeenInChain(start, at.get(), steps)) {
            if (!start->cycleReported) {
                start->cycleReported = true;
                CustomDebug::LogWarning("Audio category '" + start->Name + "' has a cycle of parent categories at '" +
                                        at->Name + "'; the walk stops there");
            }
            return false;
        }
        if (visit(*at)) return true;
        ++steps;
    }
    return false;
}

float SoundsCategory::VolumeTotal()
{
    // The visitor returns false to keep climbing: 0.5 under a parent of 0.8 gives 0.4. In a cycle
    // a category is multiplied in once.
    float total = 1.0f;
    WalkUp(this, [&total](SoundsCategory& c) {
        total *= c.volume;
        return false;
    });
    return total;
}

bool SoundsCategory::IsOrDescendsFrom(const std::string& categoryName)
{
    return WalkUp(this, [&categoryName](SoundsCategory& c) { return c.Name == categoryName; });
}

} // namespace Modules::Audio::Legacy

BRIM_RECORD(Modules::Audio::Legacy::SoundSubItem, "Modules.Sound.Legacy")
BRIM_RECORD(Modules::Audio::Legacy::SoundItem, "Modules.Sound.Legacy")
BRIM_RECORD(Modules::Audio::Legacy::SoundsCategory, "Modules.Sound.Legacy")
