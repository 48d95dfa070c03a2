// The game's texts: one table of key -> text per language, read from the content.
//
//   "Languages/Info"     a JSON array of language names ("English"), in offering order
//   "Languages/<Name>"   a JSON object of key -> text for one language
//
// Both are text assets under content/Resources. The provider and the setter belong to
// the project context and initialize at order -100, before any presenter (BindLocalization).
// At start the provider reads the list and applies English, whatever the preference
// "Language" holds: the preference records the last language applied and is saved at
// once on every change. Main thread only.
#pragma once

#include "engine/di/Contracts.h"
#include "engine/rx/Subject.h"
#include "engine/types/Object.h"
#include "ui/core/Localization.h"

#include <map>
#include <string>
#include <vector>

namespace Engine {
class DiContainer;
}

namespace Pellik {

class LocalizationProvider final : public Engine::Object, public ILocalizationProvider, public Engine::IInitializable {
public:
    static constexpr const char* LanguageKey = "Language";
    static constexpr Engine::SystemLanguage DefaultLanguage = Engine::SystemLanguage::English;
    static constexpr const char* InfoPath = "Languages/Info";

    LocalizationProvider();

    // Reads the list of languages, then applies English.
    void Initialize() override;

    using ILocalizationProvider::Get;
    Engine::ObservablePtr<Engine::SystemLanguage> OnChangeLanguage() override;
    // A key the table lacks is logged and answers with itself; without arguments the text
    // comes as stored, with them (even none) it is formatted (FormatLocalizedText).
    std::string Get(std::string_view key, const LocalizationArgs& args) override;
    bool HasKey(std::string_view key) const override;
    Engine::SystemLanguage GetCurrentLanguage() const override { return selectedLanguage_; }
    const std::vector<Engine::SystemLanguage>& GetAvailableLanguages() const override { return availableLanguages_; }
    // A language of the list becomes the current one: its table is loaded (a missing or
    // broken file is logged and the previous table stays), the preference is written
    // and saved, and the language is announced. Any other is logged and changes nothing.
    void ChangeLanguage(Engine::SystemLanguage language) override;
    std::string GetTime(const Engine::TimeSpan& timeSpan) override;
    // From a language after the first in the list to the first; from the first (or one
    // not listed) to the second. With fewer than two languages: a warning, no change.
    void ChangeLocalization() override;
    int GetTemplateCount(std::string_view text) const override;

    // Refills the list from "Languages/Info": names that are not languages are skipped,
    // duplicates stay. A missing or broken file leaves the list empty, logged.
    void InitAvailableLanguages();

private:
    // Replaces the table with the language's file; keeps it when the file is missing or
    // is not a JSON object of texts.
    void SetLanguage(Engine::SystemLanguage language);

    Engine::SubjectPtr<Engine::SystemLanguage> onChangeLanguage_;
    std::vector<Engine::SystemLanguage> availableLanguages_;
    std::map<std::string, std::string, std::less<>> languageSet_;
    Engine::SystemLanguage selectedLanguage_ = DefaultLanguage;
};

// Binds the setter, then the provider (made when the container starts), both single,
// under their contracts and classes, initialized at order -100 in that order: the
// setter listens before the provider announces its first language.
void BindLocalization(Engine::DiContainer& container);

} // namespace Pellik
