/*
 * Decides whether an ad may show at a named placement, and builds the predefined placements. The
 * builder turns a model into a spec by copying its rules from the library and, when it names a
 * base, merging in that base's rules and checker; the controller stores specs by module and name.
 * Rules are ordered by priority at construction; a check runs them until one refuses, then asks
 * the checker. The library must hold the rules before FillBase or Fill runs, and a base must be
 * stored before placements are derived from it.
 */
#include "meta/ads/AdPlacements.h"

#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "meta/ads/AdvertisingService.h"

#include <algorithm>

namespace Modules::Advertising {

using Corvel::CustomDebug;
using Type = AdAvailabilityParameterType;

namespace {

void SortByPriority(std::vector<AdAvailabilityParameter>& rules)
{
    // Smaller numbers run first. The sort must be stable so that rules of equal priority keep the
    // order they were given in.
    std::stable_sort(rules.begin(), rules.end(), [](const AdAvailabilityParameter& a, const AdAvailabilityParameter& b) {
        return a.Priority() < b.Priority();
    });
}

const AdPlacementSpec::Ptr& CheckedBase(const AdPlacementSpec::Ptr& spec)
{
    if (!spec) throw Engine::ArgumentNullException("existingSpec");
    return spec;
}

} // namespace

// ---------------------------------------------------------------- spec

AdPlacementSpec::AdPlacementSpec(AdModule module, std::string name, const std::vector<AdAvailabilityParameter>& rules,
                                 PlacementRule checker)
    : module_(module), name_(std::move(name)), rules_(rules), checker_(std::move(checker))
{
    SortByPriority(rules_);
}

AdPlacementSpec::AdPlacementSpec(std::string name, const Ptr& existingSpec, const std::vector<AdAvailabilityParameter>& rules,
                                 PlacementRule checker)
    : module_(CheckedBase(existingSpec)->PlacementModule()), name_(std::move(name)), rules_(rules)
{
    // Own rules go in front of the base's, so at equal priority they are asked first. The sort
    // then moves an inherited "Default" rule, which has the largest priority, to the end.
    rules_.insert(rules_.end(), existingSpec->AdAvailabilityParameters().begin(), existingSpec->AdAvailabilityParameters().end());
    SortByPriority(rules_);
    // The base is held, not copied: a later replacement of its table entry leaves this one
    // consulting the placement it was derived from.
    checker_ = [own = std::move(checker), base = existingSpec](const std::string& placement) {
        // Both checkers run even if the first refuses, so side effects of the base's one are not
        // skipped. The base gets the derived placement's name and, if it was itself derived,
        // passes it further down its own chain. A missing checker counts as yes.
        const bool first = own ? own(placement) : true;
        const bool second = base->PlacementAvailabilityChecker() ? base->PlacementAvailabilityChecker()(placement) : true;
        return first && second;
    };
}

bool AdPlacementSpec::IsAvailable() const
{
    // The first refusal ends the check, so later rules and the checker do not run; the order
    // decides which side effects happen.
    for (const auto& rule : rules_)
        if (!rule.IsAvailable(name_)) return false;
    return checker_ ? checker_(name_) : true;
}

// ---------------------------------------------------------------- controller

void AdPlacementsController::AddPlacement(AdPlacementSpec::Ptr spec)
{
    if (!spec) throw Engine::ArgumentNullException("spec");
    auto& byName = placements_[spec->PlacementModule()];
    // The move is just a cast until the call runs, so the name is still readable beside it.
    // Replacing a spec drops the table's handle alone; placements derived from the old one keep it
    // alive.
    byName.insert_or_assign(spec->PlacementName(), std::move(spec));
}

AdPlacementSpec::Ptr AdPlacementsController::GetPlacement(AdModule module, std::string_view name) const
{
    const auto byModule = placements_.find(module);
    if (byModule == placements_.end()) return nullptr;
    const auto found = byModule->second.find(name);
    return found == byModule->second.end() ? nullptr : found->second;
}

bool AdPlacementsController::IsAdModuleByPlacementAvailable(AdModule module, const std::string& name)
{
    const auto byModule = placements_.find(module);
    if (byModule == placements_.end()) {
        CustomDebug::LogErrorFormat("Can't find {0} placement for {1}", ToString(module), name);
        return false;
    }
    auto& byName = byModule->second;
    if (const auto found = byName.find(name); found != byName.end()) return found->second->IsAvailable();
    // Other modules fall back to their default placement without a warning.
    if (module == AdModule::Interstitial)
        CustomDebug::LogWarningFormat("Can't find {0} placement for {1}. Default placements configuration will be used",
                                      ToString(module), name);
    const auto fallback = byName.find(std::string_view(AdPlacementType::DefaultPlacement));
    if (fallback == byName.end()) {
        CustomDebug::LogErrorFormat("Can't find {0} placement for {1}", ToString(module), AdPlacementType::DefaultPlacement);
        return false;
    }
    // The derived spec adds no rules of its own but checks under the requested name, so rules and
    // checkers are given that name and not the default's.
    auto derived = std::make_shared<const AdPlacementSpec>(name, fallback->second, std::vector<AdAvailabilityParameter>{},
                                                           PlacementRule());
    // Stored so that the next check of this name finds it and neither warns nor builds again. It
    // keeps the default it was made from even if that is replaced later.
    byName.emplace(name, derived);
    return derived->IsAvailable();
}

// ---------------------------------------------------------------- builder

AdPlacementSpec::Ptr AdPlacementBuilder::CreatePlacementSpec(const AdPlacementModel& model) const
{
    std::vector<AdAvailabilityParameter> rules;
    rules.reserve(model.AvailabilityParametersKeys().size());
    // Keys are looked up in the model's own module; an unknown one throws before any spec is made.
    for (const std::string& key : model.AvailabilityParametersKeys())
        rules.push_back(library_.GetAdAvailabilityParameter(model.PlacementModule(), key));
    const auto& existed = model.ExistedPlacementName();
    if (!existed || existed->empty())
        return std::make_shared<const AdPlacementSpec>(model.PlacementModule(), model.PlacementName(), rules,
                                                       model.PlacementAvailabilityChecker());
    auto base = placements_.GetPlacement(model.PlacementModule(), *existed);
    if (!base)
        throw Engine::ArgumentException(ToString(model.PlacementModule()) + " placement with name " + model.PlacementName() +
                                        " doesn't exist");
    return std::make_shared<const AdPlacementSpec>(model.PlacementName(), base, rules, model.PlacementAvailabilityChecker());
}

// ---------------------------------------------------------------- predefined placements

void PreDefinedAdPlacements::FillBase(const AdAvailabilityParametersLib& library, AdPlacementsController& placements)
{
    // Needs the "Default" rules from PreDefinedAdAvailabilityParameters::Base in the library. A
    // later Fill replaces these three placements with stricter ones of the same names.
    for (AdModule module : {AdModule::Interstitial, AdModule::RewardedVideo, AdModule::Banner})
        placements.AddPlacement(std::make_shared<const AdPlacementSpec>(
            module, AdPlacementType::DefaultPlacement,
            std::vector<AdAvailabilityParameter>{library.GetAdAvailabilityParameter(module, Type::DefaultParameter)},
            PlacementRule()));
}

bool PreDefinedAdPlacements::IsCrossPromoAvailable(AdPlacementsController& placements)
{
    // Looked up at each call, so a replaced cross-promotion placement counts at once, and before
    // one is stored the answer is no. With the placement Fill stores, the check also runs the
    // daily counter update.
    const auto spec = placements.GetPlacement(AdModule::Interstitial, AdPlacementType::DefaultCrossPromoPlacement);
    return spec && spec->IsAvailable();
}

void PreDefinedAdPlacements::Fill(const AdAvailabilityParametersLib& library, AdPlacementsController& placements,
                                  IAdAvailabilityContext& context)
{
    // The checker keeps raw pointers, so the table and the context must outlive the placements.
    AdPlacementsController* table = &placements;
    IAdAvailabilityContext* c = &context;
    const PlacementRule interstitialChecker = [table, c](const std::string& placement) {
        // Cross-promotion is asked first; the regular service is scanned just when it has nothing
        // to show.
        return IsCrossPromoAvailable(*table) ||
               PreDefinedAdAvailabilityParameters::IsDefaultAvailable(*c, AdModule::Interstitial, placement);
    };
    using P = AdPlacementType;
    using Keys = std::vector<std::string>;
    const auto I = AdModule::Interstitial;
    // No Default key here: that rule demands a regular service and would shut out cross-promotion,
    // so interstitialChecker accepts either instead.
    const Keys noSubscriptionsNorAds{Type::NoShowingSubscription, Type::NoActiveSubscription, Type::NoActiveNoAds,
                                     Type::PersonalDataNotDeleted};
    // Order matters: a base stands before the models that name it. GalleryOpen, for example, ends
    // with 7 rules: its own switch, the 2 time and level rules of DefaultPlacement and the 4 of
    // DefaultPlacementWithoutTimeAndMinLevelLimit, whose interstitialChecker it reaches through
    // two bases.
    const std::vector<AdPlacementModel> models{
        AdPlacementModel(AdModule::Banner, P::DefaultPlacement,
                         Keys{Type::NoShowingSubscription, Type::NoActiveSubscription, Type::NoActiveNoAds,
                              Type::PersonalDataNotDeleted, Type::MinLevelForBannerShowing, Type::DefaultParameter},
                         nullptr),
        AdPlacementModel(AdModule::RewardedVideo, P::DefaultPlacement,
                         Keys{Type::PersonalDataNotDeleted, Type::DefaultParameter}, nullptr),
        AdPlacementModel(I, P::DefaultCrossPromoPlacement,
                         Keys{Type::UpdateCrossPromoDailyData, Type::CrossPromoAbTestDataExist,
                              Type::CrossPromoPresentationOffset, Type::CrossPromoDailyLimit,
                              Type::DefaultCrossPromoAvailability},
                         nullptr),
        AdPlacementModel(I, P::DefaultPlacementWithoutTimeAndMinLevelLimit, noSubscriptionsNorAds, interstitialChecker),
        AdPlacementModel(I, P::DefaultPlacement, P::DefaultPlacementWithoutTimeAndMinLevelLimit,
                         Keys{Type::DelayBetweenInterstitials, Type::MinLevelForIntestitialShowing}, nullptr),
        AdPlacementModel(I, P::NineChests, P::DefaultPlacementWithoutTimeAndMinLevelLimit,
                         Keys{Type::NineChestInterstitialAvailable}, nullptr),
        AdPlacementModel(I, P::GalleryOpen, P::DefaultPlacement, Keys{Type::GalleryOpenInterstitialAvailable}, nullptr),
        AdPlacementModel(I, P::GalleryClose, P::DefaultPlacement, Keys{Type::GalleryCloseInterstitialAvailable}, nullptr),
        AdPlacementModel(I, P::SettingsOpen, P::DefaultPlacement, Keys{Type::SettingsOpenInterstitialAvailable}, nullptr),
        AdPlacementModel(I, P::SettingsClose, P::DefaultPlacement, Keys{Type::SettingsCloseInterstitialAvailable}, nullptr),
        AdPlacementModel(I, P::Background, P::DefaultPlacement, Keys{Type::AfterBackgroundInterstitialAvailable}, nullptr),
        AdPlacementModel(I, P::Inactivity, P::DefaultPlacement,
                         Keys{Type::InactivityInterstitialAvailable, Type::DelayBetweenInactivityInterstitials}, nullptr),
        AdPlacementModel(I, P::InGameRestart, P::DefaultPlacement, Keys{Type::InGameRestartInterstitialAvailable}, nullptr),
        AdPlacementModel(I, P::BeforeResult, P::DefaultPlacement, Keys{Type::BeforeResultInterstitialAvailable}, nullptr),
        AdPlacementModel(I, P::AfterResult, P::DefaultPlacement, Keys{Type::AfterResultInterstitialAvailable}, nullptr),
        AdPlacementModel(I, P::NextLevelSegment, P::DefaultPlacement,
                         Keys{Type::InterstitialBetweenLevelSegmentsAvailable}, nullptr),
    };
    const AdPlacementBuilder builder(library, placements);
    // Each spec is stored before the next model is built, since the builder finds bases in this
    // same table. An exception leaves the earlier ones in place.
    for (const auto& model : models) placements.AddPlacement(builder.CreatePlacementSpec(model));
}

// ---------------------------------------------------------------- rewarded-video settings

General::RewardedVideoPlacementSettings AdsRewardedVideoPlacementsController::GetPlacementSettings(
    const std::string& placement, int level) const
{
    // The placement is checked before the level, so an unknown name is the error reported even
    // with a bad level. Levels start at 1.
    const auto found = remoteRewardsSettings_.find(placement);
    if (found == remoteRewardsSettings_.end()) throw Engine::ArgumentException("Placement " + placement + " is not valid");
    if (level <= 0) throw Engine::ArgumentException("Not valid level for " + placement);
    const Settings& settings = found->second;
    // The state is chosen by level; the reward value is the same for all levels.
    return General::RewardedVideoPlacementSettings{settings.StateForLevel(level), settings.RewardValue};
}

} // namespace Modules::Advertising
