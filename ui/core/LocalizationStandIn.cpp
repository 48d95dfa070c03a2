/*
 * Serves texts without any table: the provider returns the key it is asked for, and the setter
 * writes that answer into each marked label once. The setter keeps no list and subscribes to
 * nothing, so a language announcement reaches only those who subscribed to the provider
 * themselves.
 */
#include "ui/core/LocalizationStandIn.h"

#include "engine/di/DiContainer.h"
#include "engine/log/Debug.h"
#include "engine/types/TypeRegistry.h"

#include <algorithm>

namespace Pellik {

// The subject exists from construction on, so subscribing needs no earlier initialize step.
KeyLocalizationProvider::KeyLocalizationProvider() : onChangeLanguage_(std::make_shared<Engine::Subject<Engine::SystemLanguage>>()) {}

Engine::ObservablePtr<Engine::SystemLanguage> KeyLocalizationProvider::OnChangeLanguage()
{
    return onChangeLanguage_->AsObservable();
}

std::string KeyLocalizationProvider::Get(std::string_view key, const LocalizationArgs&) { return std::string(key); }

bool KeyLocalizationProvider::HasKey(std::string_view) const { return false; }

void KeyLocalizationProvider::ChangeLanguage(Engine::SystemLanguage language)
{
    // Choosing the current language again passes this check and is announced again; only a
    // language outside the list stops here.
    if (std::find(languages_.begin(), languages_.end(), language) == languages_.end()) {
        Engine::Debug::LogError("LocalizationProvider ChangeLanguage Localization not found for language = " +
                                Engine::ToString(language));
        return;
    }
    // Stored before the announcement, so a subscriber that calls GetCurrentLanguage already sees
    // the new language.
    language_ = language;
    onChangeLanguage_->OnNext(language);
}

std::string KeyLocalizationProvider::GetTime(const Engine::TimeSpan& timeSpan)
{
    // The formatter gets this provider for its lookups, so a text it asks for through Get comes
    // back as its key.
    return FormatShortDuration(timeSpan, *this);
}

KeyLocalizationSetter::KeyLocalizationSetter(std::shared_ptr<ILocalizationProvider> provider)
    : provider_(std::move(provider))
{
}

void KeyLocalizationSetter::InitLocalizable(ILocalizable& localizable)
{
    ForEachLocalizedLabel(localizable, [this](Engine::Text& label, const LocalizationAttribute& attribute) {
        // Without a provider the key is written directly, the same result KeyLocalizationProvider
        // gives. The nullopt means "no arguments".
        label.text = provider_ ? provider_->Get(attribute.Value, std::nullopt) : attribute.Value;
    });
}

void KeyLocalizationSetter::Remove(ILocalizable& localizable)
{
    // The visitor is empty on purpose: walking the labels is what raises the errors for wrongly
    // marked fields.
    ForEachLocalizedLabel(localizable, [](Engine::Text&, const LocalizationAttribute&) {});
}

void BindLocalizationStandIn(Engine::DiContainer& container)
{
    // Contract and class are bound together to one single object, so asking for either gives the
    // same provider. The setter below receives it through its constructor.
    container.Bind<ILocalizationProvider, KeyLocalizationProvider>().To<KeyLocalizationProvider>().AsSingle();
    container.Bind<ILocalizationSetter, KeyLocalizationSetter>().To<KeyLocalizationSetter>().AsSingle();
}

} // namespace Pellik

BRIM_INTERFACE(Pellik::ILocalizationProvider, "Pellik")
BRIM_INTERFACE(Pellik::ILocalizationSetter, "Pellik")
BRIM_INTERFACE(Pellik::ILocalizable, "Pellik")
BRIM_TYPE(Pellik::KeyLocalizationProvider, "Pellik", .Implements<Pellik::ILocalizationProvider>())
BRIM_TYPE(Pellik::KeyLocalizationSetter, "Pellik",
          .Implements<Pellik::ILocalizationSetter>().Ctor<std::shared_ptr<Pellik::ILocalizationProvider>>())
