/*
 * Hands out the spreadsheet credentials and runs the re-import of hero and enemy stats. The
 * getters and the token refresh share one cached credential set, filled on first use. A re-import
 * first awaits the token refresh, which writes the new access token into that set, then awaits the
 * two imports on the data assets loaded from their fixed paths.
 */
#include "game/services/content/CommonContentSettings.h"

#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "engine/core/Application.h"
#include "framework/common/CustomDebug.h"
#include "game/services/content/CharacterStatsImport.h"
#include "game/services/content/GoogleApiSheetAccess.h"

namespace Brimrock::Content {

using Corvel::CustomDebug;

SheetCredentials& CommonContentSettings::Credentials()
{
    if (!credentials_) credentials_ = SheetCredentials::Load();
    return *credentials_;
}

// Replaces the whole set, so an access token renewed only in memory gives way to whatever Load
// returns.
void CommonContentSettings::ReloadCredentials() { credentials_ = SheetCredentials::Load(); }

const std::string& CommonContentSettings::GoogleSheetID() { return Credentials().googleSheetId; }
const std::string& CommonContentSettings::ClientID() { return Credentials().clientID; }
const std::string& CommonContentSettings::ClientSecret() { return Credentials().clientSecret; }
const std::string& CommonContentSettings::RefreshToken() { return Credentials().refreshToken; }
const std::string& CommonContentSettings::AccessToken() { return Credentials().accessToken; }

Engine::Task<std::string> CommonContentSettings::RefreshGoogleToken()
{
    // The coroutine holds a bare this; this extra owner keeps the object alive while the task is
    // suspended.
    auto self = std::static_pointer_cast<CommonContentSettings>(shared_from_this());
    const SheetCredentials& credentials = Credentials();
    std::string token = co_await GoogleApiSheetAccess::RefreshToken(credentials.refreshToken, credentials.clientID,
                                                                     credentials.clientSecret);
    // Looked up again after the wait, so the token also lands in a set that ReloadCredentials
    // replaced meanwhile.
    Credentials().accessToken = token;
    co_return token;
}

Engine::Task<void> CommonContentSettings::ReimportData()
{
    auto self = std::static_pointer_cast<CommonContentSettings>(shared_from_this());
    CustomDebug::Log("RefreshGoogleToken...");
    co_await RefreshGoogleToken();
    CustomDebug::Log("ReimportContent Heroes data...");
    // The imports run one after the other; an exception here means the enemy import is not
    // started.
    co_await CharacterStatsImport::ReimportContent(GetHeroesData());
    CustomDebug::Log("ReimportContent Enemies data ...");
    co_await CharacterStatsImport::ReimportContent(GetEnemiesData());
}

std::shared_ptr<Data::HeroesData> CommonContentSettings::GetHeroesData()
{
    return Engine::Resources::Load<Data::HeroesData>(HeroesDataPath);
}

std::shared_ptr<Data::EnemiesData> CommonContentSettings::GetEnemiesData()
{
    return Engine::Resources::Load<Data::EnemiesData>(EnemiesDataPath);
}

void CommonContentSettings::OpenGoogleSheet()
{
    // An endpoint override moves this page too, and a host that fails its check throws before the
    // browser opens.
    Engine::Application::OpenURL(GoogleApiSheetAccess::Endpoints().sheetsHost + "/spreadsheets/d/" + GoogleSheetID());
}

} // namespace Brimrock::Content

BRIM_ASSET(Brimrock::Content::CommonContentSettings, "Brimrock.Content")
