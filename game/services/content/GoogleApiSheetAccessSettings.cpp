/*
 * Runs the two sheet operations as coroutines over one settings record that they share. Each first
 * fills the empty credential fields, then awaits the web access and writes the result back into
 * the record: the renewed token into accessToken, the sheet's text into googleSheetOutput. A sheet
 * read sends whatever accessToken holds when it starts, so a renewal has to finish before a read
 * can use its token.
 */
#include "game/services/content/GoogleApiSheetAccessSettings.h"

#include "engine/content/Serialization.h"
#include "game/services/content/GoogleApiSheetAccess.h"
#include "game/services/content/SheetCredentials.h"

namespace Brimrock::Content {

void GoogleApiSheetAccessSettings::LoadCredentialsOnce()
{
    if (credentialsLoaded_) return;
    // Set before the load, so a record tries at most once: a field emptied later, or developer
    // settings changed later, are not picked up by this record.
    credentialsLoaded_ = true;
    SheetCredentials credentials = SheetCredentials::Load();
    if (clientID.empty()) clientID = std::move(credentials.clientID);
    if (clientSecret.empty()) clientSecret = std::move(credentials.clientSecret);
    if (refreshToken.empty()) refreshToken = std::move(credentials.refreshToken);
    if (accessToken.empty()) accessToken = std::move(credentials.accessToken);
}

Engine::Task<void> GoogleApiSheetAccessSettings::RefreshToken()
{
    // Held in the coroutine's frame so that the record outlives the co_await; accessToken is
    // written after it, when the caller may have dropped its own pointer.
    auto self = std::static_pointer_cast<GoogleApiSheetAccessSettings>(shared_from_this());
    LoadCredentialsOnce();
    accessToken = co_await GoogleApiSheetAccess::RefreshToken(refreshToken, clientID, clientSecret);
}

Engine::Task<void> GoogleApiSheetAccessSettings::AccessGoogleSheet()
{
    auto self = std::static_pointer_cast<GoogleApiSheetAccessSettings>(shared_from_this());
    LoadCredentialsOnce();
    GoogleApiSheetResponcePtr response = co_await GoogleApiSheetAccess::AccessGoogleSheet(accessToken, googleSheetId, googleSheetGId);
    googleSheetOutput = response->SheetText();
}

const std::vector<GoogleApiSheetAccessSettings::Button>& GoogleApiSheetAccessSettings::Buttons()
{
    static const std::vector<Button> buttons{
        {GoogleApiSheetAccessButtonAttribute("Refresh Token"), [](GoogleApiSheetAccessSettings& s) { return s.RefreshToken(); }},
        {GoogleApiSheetAccessButtonAttribute("Access Google Sheet"),
         [](GoogleApiSheetAccessSettings& s) { return s.AccessGoogleSheet(); }},
    };
    return buttons;
}

} // namespace Brimrock::Content

BRIM_ASSET(Brimrock::Content::GoogleApiSheetAccessSettings, "Brimrock.Content")
