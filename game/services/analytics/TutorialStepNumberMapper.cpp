/*
 * Translates a tutorial step's text id into its fixed number through a table built once, logging
 * an error and returning -1 for an id the table lacks.
 */
#include "game/services/analytics/TutorialStepNumberMapper.h"

#include "framework/common/CustomDebug.h"

#include <unordered_map>

namespace Brimrock::Services::Analytics {

namespace {

// The function-local static is built on the first call, and the language makes that initialisation
// thread-safe; later calls return a reference to the same map.
const std::unordered_map<std::string, int>& StepsIds()
{
    // The numbers run from 1 to 36 without gaps or repeats. They are written out because an
    // unordered map keeps no order, so a step inserted in the middle means renumbering those after
    // it if the numbers are to keep following the order here.
    static const std::unordered_map<std::string, int> steps = {
        {"download_complete", 1},
        {"tutorial_ingame_run_text", 2},
        {"tutorial_ingame_run", 3},
        {"tutorial_ingame_target_text", 4},
        {"tutorial_ingame_target", 5},
        {"tutorial_level_1_portal_text", 6},
        {"tutorial_portal", 7},
        {"tutorial_first_fight_text", 8},
        {"tutorial_first_fight", 9},
        {"tutorial_ingame_elixir_text", 10},
        {"tutorial_ingame_elixir", 11},
        {"tutorial_ingame_spearsman_text", 12},
        {"tutorial_ingame_spearsman", 13},
        {"tutorial_level_2_portal_text", 14},
        {"tutorial_level_2_portal", 15},
        {"tutorial_ingame_boss_demo_text", 16},
        {"tutorial_ingame_boss_demo_spawn", 17},
        {"tutorial_ingame_meteor", 18},
        {"tutorial_level_3_portal_text", 19},
        {"tutorial_level_3_portal", 20},
        {"tutorial_ingame_drummer_first_text", 21},
        {"tutorial_ingame_drummer_first_wave", 22},
        {"tutorial_ingame_drummer_second_text", 23},
        {"tutorial_ingame_drummer", 24},
        {"tutorial_ingame_drummer_second_wave", 25},
        {"tutorial_ingame_drummer_boss_text", 26},
        {"tutorial_ingame_drummer_boss_wave", 27},
        {"tutorial_level_4_portal_text", 28},
        {"tutorial_level_4_portal", 29},
        {"tutorial_meta_chest_claim", 30},
        {"tutorial_meta_chest", 31},
        {"tutorial_meta_chest_chose", 32},
        {"tutorial_meta_chest_collect_reward", 33},
        {"tutorial_meta_hero_upgrade", 34},
        {"tutorial_meta_next_journey", 35},
        {"tutorial_meta_new_card", 36},
    };
    return steps;
}

} // namespace

int TutorialStepNumberMapper::GetStepNumber(const std::string& stepId)
{
    const auto& steps = StepsIds();
    // The match is exact and case-sensitive: "tutorial_portal" gives 7, "Tutorial_Portal" gives
    // -1.
    if (auto it = steps.find(stepId); it != steps.end()) return it->second;
    Corvel::CustomDebug::LogError(MissingStepMessage + stepId);
    return -1;
}

} // namespace Brimrock::Services::Analytics
