// Placements: named spots of the game where an ad may show. For each module the ad manager
// keeps a table of placements; each is a list of availability rules from the rule library,
// sorted by ascending priority (equal priorities keep their list order, so a run repeats
// exactly), plus an optional extra test, the checker. A derived placement copies its base's
// rules at derivation and consults its base's checker at every check. Asking for a name
// without entry derives it from "Default" on the spot and keeps it.
//
// Also here: the rewarded-video settings per placement and level.
#pragma once

#include "framework/common/ModuleRecords.h"
#include "meta/ads/AdAvailability.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::Advertising {

using General::AdPlacementModel;
using General::AdPlacementType;
using General::PlacementRule;

class AdPlacementSpec {
public:
    using Ptr = std::shared_ptr<const AdPlacementSpec>;

    // Copies the rules and sorts them.
    AdPlacementSpec(AdModule module, std::string name, const std::vector<AdAvailabilityParameter>& rules,
                    PlacementRule checker);
    // Derives from `existingSpec` (ArgumentNullException when it is none): its module, the
    // own rules followed by the ones it holds now, and a checker that asks the own checker
    // and then the base's, both always (no short cut).
    AdPlacementSpec(std::string name, const Ptr& existingSpec, const std::vector<AdAvailabilityParameter>& rules,
                    PlacementRule checker);

    AdModule PlacementModule() const { return module_; }
    const std::string& PlacementName() const { return name_; }
    const std::vector<AdAvailabilityParameter>& AdAvailabilityParameters() const { return rules_; }
    // May be empty.
    const PlacementRule& PlacementAvailabilityChecker() const { return checker_; }

    // The rules in order with this placement's name, the first no ends the check; then the
    // checker, or yes without one.
    bool IsAvailable() const;

private:
    AdModule module_;
    std::string name_;
    std::vector<AdAvailabilityParameter> rules_;
    PlacementRule checker_;
};

class AdPlacementsController {
public:
    // Replaces an entry of the same module and name.
    void AddPlacement(AdPlacementSpec::Ptr spec);
    // None when absent.
    AdPlacementSpec::Ptr GetPlacement(AdModule module, std::string_view name) const;
    // The placement's answer. A name without entry is derived from the module's "Default"
    // (an Interstitial one with a warning) and kept; a module without table, or without
    // "Default", logs an error and answers no.
    bool IsAdModuleByPlacementAvailable(AdModule module, const std::string& name);

private:
    std::map<AdModule, std::map<std::string, AdPlacementSpec::Ptr, std::less<>>> placements_;
};

class AdPlacementBuilder {
public:
    // Both outlive the builder.
    AdPlacementBuilder(const AdAvailabilityParametersLib& library, const AdPlacementsController& placements)
        : library_(library), placements_(placements)
    {
    }

    // The model's rules from the library (KeyNotFoundException for a missing one), then a
    // new spec, or one derived from the existing placement the model names
    // (ArgumentException "{module} placement with name {name} doesn't exist" when absent).
    AdPlacementSpec::Ptr CreatePlacementSpec(const AdPlacementModel& model) const;

private:
    const AdAvailabilityParametersLib& library_;
    const AdPlacementsController& placements_;
};

// The predefined placements over a library that already holds the predefined rules.
class PreDefinedAdPlacements {
public:
    // "Default" of Interstitial, RewardedVideo and Banner with their module's "Default" rule.
    static void FillBase(const AdAvailabilityParametersLib& library, AdPlacementsController& placements);
    // The ad manager's sixteen, in order; the interstitial ones share a checker that
    // passes when the cross-promotion placement does, else runs the Interstitial
    // "Default" test. The context outlives the placements.
    static void Fill(const AdAvailabilityParametersLib& library, AdPlacementsController& placements,
                     IAdAvailabilityContext& context);
    // The cross-promotion placement exists and passes.
    static bool IsCrossPromoAvailable(AdPlacementsController& placements);
};

// The rewarded-video settings of the placements that the A/B data gives settings for.
class AdsRewardedVideoPlacementsController {
public:
    using Settings = General::AbTestRvSettings;

    explicit AdsRewardedVideoPlacementsController(std::map<std::string, Settings> remoteRewardsSettings)
        : remoteRewardsSettings_(std::move(remoteRewardsSettings))
    {
    }

    static Settings DefaultRewardSettings() { return Settings(); }

    // The state for the level (counted from 1: the main list, then the loop; None for an
    // empty loop) and the placement's reward. Throws ArgumentException "Placement {p} is
    // not valid" for a placement without settings and "Not valid level for {p}" for a
    // level of 0 or less.
    General::RewardedVideoPlacementSettings GetPlacementSettings(const std::string& placement, int level) const;

private:
    std::map<std::string, Settings> remoteRewardsSettings_;
};

} // namespace Modules::Advertising
