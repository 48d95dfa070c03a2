// The settings of the content spreadsheet re-import: the settings asset found as
// "CommonContentSettings" at the resources root (a default object when the content has
// none), and the developer path that renews the access token and re-imports both sheets.
//
// Only shouldUpdateOnStartup is content. The credentials and the document id are read
// from the developer settings outside the package (SheetCredentials) the first time one
// of them is asked for; they are never serialised and never logged.
#pragma once

#include "engine/threading/Task.h"
#include "framework/common/ScriptableSingleton.h"
#include "game/services/content/SheetCredentials.h"
#include "game/services/data/CharacterRecords.h"

#include <memory>
#include <string>

namespace Brimrock::Content {

class CommonContentSettings final : public Corvel::ScriptableSingleton<CommonContentSettings> {
public:
    static constexpr const char* HeroesDataPath = "Data/Heroes/Data_Heroes";
    static constexpr const char* EnemiesDataPath = "Data/Enemies/Data_Enemies";

    // Nothing in the game acts on it.
    bool shouldUpdateOnStartup = false;
    BRIM_FIELDS(shouldUpdateOnStartup)

    bool ShouldUpdateOnStartup() const { return shouldUpdateOnStartup; }

    // The document id of the content spreadsheet (empty when not configured).
    const std::string& GoogleSheetID();
    const std::string& ClientID();
    const std::string& ClientSecret();
    const std::string& RefreshToken();
    // The last access token; RefreshGoogleToken overwrites it in memory.
    const std::string& AccessToken();
    // Reads the developer settings again (after the file or the environment changed).
    void ReloadCredentials();

    // Renews the access token, stores it (the empty text too, when refused) and yields it.
    // An error of the token request faults the task and keeps the old token.
    Engine::Task<std::string> RefreshGoogleToken();
    // Token refresh, then the hero sheet, then the enemy sheet; their results are not
    // looked at. Errors fault the task.
    Engine::Task<void> ReimportData();

    static std::shared_ptr<Data::HeroesData> GetHeroesData();
    static std::shared_ptr<Data::EnemiesData> GetEnemiesData();
    // Opens the spreadsheet's page with the system's browser.
    void OpenGoogleSheet();

private:
    SheetCredentials& Credentials();
    std::optional<SheetCredentials> credentials_;
};

} // namespace Brimrock::Content
