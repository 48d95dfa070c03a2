// The game's texts as the repository ships them: every key that the content's screens
// mark or that the code builds (the card descriptions of every squad and spell, the chest
// titles, the confirm questions, the duration units) is in the table of every language
// offered, so no screen shows a key in place of its text.
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/log/LogCapture.h"
#include "game/combat/records/Spells.h"
#include "game/combat/records/Squads.h"
#include "game/services/data/ChestRecords.h"
#include "game/services/data/DataHub.h"
#include "tests/support/EngineFixture.h"
#include "ui/core/Localization.h"
#include "ui/core/LocalizationProvider.h"
#include "ui/menu/screens/UiViewPopupCardInfo.h"
#include "ui/menu/screens/UiViewsChestInfo.h"
#include "ui/menu/screens/UiViewsMainMenuLocations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

using namespace Brimrock;

class GameTextsTest : public BrimTest::EngineTest {};

// Each key with where it is asked for.
std::map<std::string, std::string> KeysAskedFor()
{
    std::map<std::string, std::string> keys;
    for (const char* key : Pellik::DurationUnitKeys) keys.emplace(key, "the duration texts");
    keys.emplace(Ui::UiViewsMainMenuLocationsPresenter::CaptionKey, "the map's full-slots question");
    keys.emplace(Ui::UiViewsMainMenuLocationsPresenter::SlotsFullKey, "the map's full-slots question");

    auto& data = Data::DataHub::Instance();
    const std::string description = Ui::UiViewPopupCardInfoPresenter::CardDescriptionPostfix;
    if (auto squads = data.Squads())
        for (const Data::SquadCard& squad : squads->squads) keys.emplace(squad.id + description, "the squad " + squad.id);
    if (auto spells = data.Spell())
        for (const auto& spell : spells->SpellsList())
            if (spell) keys.emplace(spell->Id() + description, "the spell " + spell->Id());
    if (auto chests = data.Chests())
        for (const std::string& id : chests->Ids())
            keys.emplace(id + Ui::UiViewsChestInfoPresenter::PrefixChestTitle, "the chest " + id);

    // The labels the screens' views mark for a text of their own.
    const std::filesystem::path screens = std::filesystem::path(BrimTest::ContentDir()) / "Resources" / "Prefabs" / "Ui";
    for (const auto& entry : std::filesystem::directory_iterator(screens)) {
        if (entry.path().extension() != ".json") continue;
        const std::string path = "Prefabs/Ui/" + entry.path().stem().string();
        auto prefab = Engine::Resources::Load<Engine::GameObject>(path);
        if (!prefab) {
            ADD_FAILURE() << path << " does not load";
            continue;
        }
        for (Engine::Component* component : prefab->GetComponentsInChildren<Engine::Component>(true))
            if (auto* localizable = dynamic_cast<Pellik::ILocalizable*>(component))
                localizable->VisitLocalizedFields([&](const Pellik::LocalizedField& field) {
                    keys.emplace(field.attribute.Value, path + " " + field.name);
                });
    }
    return keys;
}

} // namespace

TEST_F(GameTextsTest, EveryKeyTheContentOrTheCodeAsksForIsInEveryLanguageOffered)
{
    const std::map<std::string, std::string> keys = KeysAskedFor();
    // The walk found what it looks for: the loading screen's mark, a squad's, a spell's and a chest's key.
    for (const char* known : {"Loading", "Ranger_CardDescription", "Heal_CardDescription", "Data_Chest_Infos_Wooden_Title"})
        EXPECT_TRUE(keys.count(known)) << known;

    Engine::LogCapture capture;
    auto provider = std::make_shared<Pellik::LocalizationProvider>();
    provider->Initialize();
    ASSERT_FALSE(provider->GetAvailableLanguages().empty());
    for (const Engine::SystemLanguage language : provider->GetAvailableLanguages()) {
        provider->ChangeLanguage(language);
        ASSERT_EQ(provider->GetCurrentLanguage(), language);
        for (const auto& [key, where] : keys)
            EXPECT_TRUE(provider->HasKey(key)) << Engine::ToString(language) << " lacks \"" << key << "\" (" << where << ")";
    }
    EXPECT_EQ(capture.Count(Engine::LogType::Error), 0u);
}
