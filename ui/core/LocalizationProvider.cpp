/*
 * Loads the list of offered languages and the text table of the chosen one from content files,
 * answers keys from that table and announces language changes. Initialize reads the list first,
 * because ChangeLanguage accepts only languages in it, and then switches to the default.
 * ChangeLanguage has SetLanguage load the table, stores the choice in the player preferences and
 * notifies subscribers. BindLocalization registers the provider and the label setter in a
 * container.
 */
#include "ui/core/LocalizationProvider.h"

#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/di/DiContainer.h"
#include "engine/log/Debug.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/types/TypeRegistry.h"
#include "ui/core/LocalizationSetter.h"

#include <algorithm>

namespace Pellik {

namespace {

using Engine::Debug;
using Engine::SystemLanguage;

// The file behind a resource path, for messages; the path itself when none backs it.
std::string FileOf(const std::string& path)
{
    std::string file = Engine::Resources::FilePathOf(path);
    return file.empty() ? path : file;
}

// The text of a content file as JSON; false with `why` when it does not read.
bool ReadJson(const std::shared_ptr<Engine::TextAsset>& asset, Engine::Json::Value& out, std::string& why)
{
    // The asset must not be null; both callers check the load first.
    return Engine::Json::Parse(asset->Text(), out, why);
}

} // namespace

// The subject exists from construction on, so others can subscribe before Initialize runs.
LocalizationProvider::LocalizationProvider() : onChangeLanguage_(std::make_shared<Engine::Subject<SystemLanguage>>()) {}

void LocalizationProvider::Initialize()
{
    InitAvailableLanguages();
    selectedLanguage_ = DefaultLanguage;
    ChangeLanguage(DefaultLanguage);
}

void LocalizationProvider::InitAvailableLanguages()
{
    // Clearing first keeps a repeated Initialize from doubling the list. If loading then fails,
    // the list stays empty and ChangeLanguage refuses every language.
    availableLanguages_.clear();
    auto info = Engine::Resources::Load<Engine::TextAsset>(InfoPath);
    if (!info) {
        Debug::LogError("Error : LocalizationProvider InitAvailableLanguages not found Info.json");
        return;
    }
    Engine::Json::Value names;
    std::string why;
    if (!ReadJson(info, names, why) || !names.is_array()) {
        Debug::LogError("LocalizationProvider InitAvailableLanguages " + FileOf(InfoPath) +
                        " is not a JSON array of language names" + (why.empty() ? "" : ": " + why));
        return;
    }
    for (const auto& name : names) {
        if (!name.is_string()) continue;
        // Entries that are not strings or name no known language are skipped without a message.
        // The file's order is kept, and ChangeLocalization depends on it.
        if (auto language = Engine::ParseSystemLanguage(name.get<std::string>())) availableLanguages_.push_back(*language);
    }
}

Engine::ObservablePtr<SystemLanguage> LocalizationProvider::OnChangeLanguage() { return onChangeLanguage_->AsObservable(); }

std::string LocalizationProvider::Get(std::string_view key, const LocalizationArgs& args)
{
    auto found = languageSet_.find(key);
    if (found == languageSet_.end()) {
        Debug::LogError("LocalizationProvider key not found " + std::string(key));
        // A missing key comes back unformatted, even when arguments were given.
        return std::string(key);
    }
    if (!args) return found->second;
    return FormatLocalizedText(found->second, *args);
}

bool LocalizationProvider::HasKey(std::string_view key) const { return languageSet_.find(key) != languageSet_.end(); }

void LocalizationProvider::ChangeLanguage(SystemLanguage language)
{
    // A refused language leaves the selection, the table and the stored preference as they were,
    // and nobody is notified.
    if (std::find(availableLanguages_.begin(), availableLanguages_.end(), language) == availableLanguages_.end()) {
        Debug::LogError("LocalizationProvider ChangeLanguage Localization not found for language = " +
                        Engine::ToString(language));
        return;
    }
    selectedLanguage_ = language;
    // The table is loaded before OnNext below, so a subscriber that calls Get in its handler reads
    // from the table just loaded.
    SetLanguage(language);
    // The choice is stored as the enum's number, so changing the values of SystemLanguage would
    // change what stored preferences mean.
    Engine::PlayerPrefs::SetInt(LanguageKey, static_cast<std::int32_t>(language));
    Engine::PlayerPrefs::Save();
    onChangeLanguage_->OnNext(language);
}

void LocalizationProvider::SetLanguage(SystemLanguage language)
{
    const std::string name = Engine::ToString(language);
    // The content file must be named exactly as ToString writes the language.
    const std::string path = "Languages/" + name;
    auto asset = Engine::Resources::Load<Engine::TextAsset>(path);
    if (!asset) {
        Debug::LogError("LocalizationProvider SetLanguage Localization not found for language = " + name);
        return;
    }
    Engine::Json::Value table;
    std::string why;
    // From here on a non-empty reason marks failure: the parser's own message is kept if there is
    // one, and JSON that parsed but is no object gets its own.
    if (!ReadJson(asset, table, why) || !table.is_object()) why = why.empty() ? "it is not an object" : why;
    // std::less<> allows lookups by string_view without building a string for each one.
    std::map<std::string, std::string, std::less<>> texts;
    if (why.empty()) {
        for (const auto& [key, text] : table.items()) {
            if (!text.is_string()) {
                why = "the value of \"" + key + "\" is not a text";
                break;
            }
            texts[key] = text.get<std::string>();
        }
    }
    if (!why.empty()) {
        // Half a table would show some texts in one language and some as keys.
        Debug::LogError("LocalizationProvider SetLanguage " + FileOf(path) + " is not a JSON object of texts (" + why +
                        "); the texts of the language before stay");
        return;
    }
    // Replaced only after every entry passed, so a bad value midway leaves the old table whole. An
    // empty object is accepted and gives an empty table.
    languageSet_ = std::move(texts);
}

// Passing this provider takes the unit texts from the current table.
std::string LocalizationProvider::GetTime(const Engine::TimeSpan& timeSpan) { return FormatShortDuration(timeSpan, *this); }

void LocalizationProvider::ChangeLocalization()
{
    // The choice below reads elements 0 and 1, so at least two must exist.
    if (availableLanguages_.size() < 2) {
        Debug::LogWarning("LocalizationProvider ChangeLocalization needs two languages, " +
                          std::to_string(availableLanguages_.size()) + " available: nothing changes");
        return;
    }
    const auto at = std::find(availableLanguages_.begin(), availableLanguages_.end(), selectedLanguage_);
    // With languages A, B and C, A switches to B, while B and C both switch to A; a selection
    // outside the list goes to B.
    ChangeLanguage(at != availableLanguages_.end() && at != availableLanguages_.begin() ? availableLanguages_[0]
                                                                                          : availableLanguages_[1]);
}

int LocalizationProvider::GetTemplateCount(std::string_view text) const
{
    int count = 0;
    // The match is case-sensitive and looks at keys, not texts; an empty text counts every key.
    for (const auto& [key, value] : languageSet_)
        if (key.find(text) != std::string::npos) ++count;
    return count;
}

void BindLocalization(Engine::DiContainer& container)
{
    constexpr int order = LocalizationSetter::ExecutionOrder;
    container.BindInterfacesAndSelfTo<LocalizationSetter>().AsSingle();
    container.BindExecutionOrder<LocalizationSetter>(order);
    // NonLazy has the provider made when the container starts, while the setter above is made once
    // something asks for it. Both share one execution order.
    container.BindInterfacesAndSelfTo<LocalizationProvider>().AsSingle().NonLazy();
    container.BindExecutionOrder<LocalizationProvider>(order);
}

} // namespace Pellik

// The container binds a class under its registered interfaces, so the Implements entry is what
// lets others ask for ILocalizationProvider.
BRIM_INTERFACE(Pellik::ILocalizationProvider, "Pellik")
BRIM_INTERFACE(Pellik::ILocalizable, "Pellik")
BRIM_TYPE(Pellik::LocalizationProvider, "Pellik", .Implements<Pellik::ILocalizationProvider>())
