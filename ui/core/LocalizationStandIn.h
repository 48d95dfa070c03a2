// The texts until the game has its language tables: a provider that answers every key
// with the key itself, and a setter that writes each marked label's key into it.
//
// BindLocalizationStandIn binds both (single, nothing to initialize), so views and
// presenters can be made and shown; the language tables replace them by binding the
// real provider and setter instead.
#pragma once

#include "engine/rx/Subject.h"
#include "engine/types/Object.h"
#include "ui/core/Localization.h"

#include <vector>

namespace Engine {
class DiContainer;
}

namespace Pellik {

class KeyLocalizationProvider final : public Engine::Object, public ILocalizationProvider {
public:
    KeyLocalizationProvider();

    using ILocalizationProvider::Get;
    Engine::ObservablePtr<Engine::SystemLanguage> OnChangeLanguage() override;
    // The key, whatever the arguments.
    std::string Get(std::string_view key, const LocalizationArgs& args) override;
    // No key is in a table that does not exist.
    bool HasKey(std::string_view key) const override;
    Engine::SystemLanguage GetCurrentLanguage() const override { return language_; }
    // English only.
    const std::vector<Engine::SystemLanguage>& GetAvailableLanguages() const override { return languages_; }
    // Takes an available language and announces it; logs and ignores any other.
    void ChangeLanguage(Engine::SystemLanguage language) override;
    std::string GetTime(const Engine::TimeSpan& timeSpan) override;
    // With one language there is nothing to switch to.
    void ChangeLocalization() override {}
    int GetTemplateCount(std::string_view) const override { return 0; }

private:
    Engine::SubjectPtr<Engine::SystemLanguage> onChangeLanguage_;
    std::vector<Engine::SystemLanguage> languages_{Engine::SystemLanguage::English};
    Engine::SystemLanguage language_ = Engine::SystemLanguage::English;
};

class KeyLocalizationSetter final : public Engine::Object, public ILocalizationSetter {
public:
    explicit KeyLocalizationSetter(std::shared_ptr<ILocalizationProvider> provider);

    // Sets each marked label to its key (through the provider); keeps nothing.
    void InitLocalizable(ILocalizable& localizable) override;
    // Checks the marks as InitLocalizable does; nothing is registered to forget.
    void Remove(ILocalizable& localizable) override;
    void Clear() override {}

private:
    std::shared_ptr<ILocalizationProvider> provider_;
};

// Binds both under their contracts and their own classes, single.
void BindLocalizationStandIn(Engine::DiContainer& container);

} // namespace Pellik
