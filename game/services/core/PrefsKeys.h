// The preference keys that several features share.
#pragma once

namespace Brimrock::Services {

// These texts are the names the values are stored under, so changing one cuts off what players
// have already saved, while renaming a constant is harmless. The nested structs add no prefix to
// the text: a new key must differ from the texts in all of them.
struct PrefsKeys {
    static constexpr const char* CurrentLevel = "current_level";
    static constexpr const char* GameData = "GameData";

    struct RateUs {
        static constexpr const char* WasRateUsShown = "was_rate_us_shown";
    };
    struct Hero {
        static constexpr const char* HeroesPersistentData = "heroes_persistent_data";
    };
    // Developer-menu switches: booleans through IPrefsService, default false.
    struct Ua {
        static constexpr const char* IsGodHealth = "is_god_health";
        static constexpr const char* IsGodDamage = "is_god_damage";
        static constexpr const char* IsGodShooting = "is_god_shooting";
        static constexpr const char* IsZeroDamage = "is_zero_damage";
        static constexpr const char* IsNullTarget = "is_null_target";
        static constexpr const char* IsDashEnabled = "is_dash_enabled";
        static constexpr const char* IsOutlineTurned = "is_outline_turned";
        static constexpr const char* IsMovementShooting = "is_movement_shooting";
        static constexpr const char* AreEffectsEnabled = "are_effects_enabled";
        // The text does not follow the constant's name word for word ("healthbars" is one word),
        // so use the constant and do not derive the key from its name.
        static constexpr const char* AreHealthBarsEnabled = "are_healthbars_enabled";
    };
};

} // namespace Brimrock::Services
