// Where a subscription offer was opened, as the purchase reports name it.
#pragma once

namespace Modules::InAppPurchase {

// Groups fixed placement texts as compile-time constants, usable without an instance.
struct SubscriptionPurchasePlacement {
    // The text says first launch although the constant says start; searches in report data need
    // the text, not the constant's name.
    static constexpr const char* ApplicationStart = "application_first_launch";
    static constexpr const char* ApplicationEnteredBackground = "application_entered_background";
    static constexpr const char* ApplicationSettings = "application_settings";
    static constexpr const char* ApplicationMainMenu = "application_main_menu";
    static constexpr const char* ConditionalPurposeAfterLevel = "conditional_purpose_after_level";
    static constexpr const char* ConditionalPurposeDaily = "conditional_purpose_daily";
    // A real text, not an empty string, for a report without a specific placement.
    static constexpr const char* Default = "no_placement_specified";
};

} // namespace Modules::InAppPurchase
