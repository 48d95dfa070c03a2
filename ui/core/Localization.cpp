#include "ui/core/Localization.h"

#include "engine/types/Exceptions.h"
#include "engine/types/Object.h"
#include "engine/types/TypeInfo.h"
#include "engine/types/TypeRegistry.h"

#include <typeinfo>

namespace Pellik {

namespace {

std::string TypeNameOf(ILocalizable& localizable)
{
    if (auto* object = dynamic_cast<Engine::Object*>(&localizable)) return object->GetType()->Name();
    return Engine::TypeRegistry::FromCpp(std::type_index(typeid(localizable)))->Name();
}

} // namespace

void ForEachLocalizedLabel(ILocalizable& localizable,
                           const std::function<void(Engine::Text& label, const LocalizationAttribute& attribute)>& fn)
{
    localizable.VisitLocalizedFields([&](const LocalizedField& field) {
        if (!field.label)
            throw Engine::ArgumentException("Localization attribute can be applied only to UI.Text, localizable: " +
                                            TypeNameOf(localizable));
        Engine::Text* label = field.label->Get();
        if (!label)
            throw Engine::ArgumentException(
                "Localization attribute can be applied only to UI.Text and not null, localizable: " +
                TypeNameOf(localizable));
        fn(*label, field.attribute);
    });
}

std::string FormatShortDuration(const Engine::TimeSpan& timeSpan, ILocalizationProvider& provider)
{
    std::string text;
    if (timeSpan.Ticks() <= 0) return text;
    const int days = timeSpan.Days();
    const int hours = timeSpan.Hours();
    const int minutes = timeSpan.Minutes();
    const int seconds = timeSpan.Seconds();
    if (days >= 1) text += std::to_string(days) + provider.Get("timeDay");
    if (hours >= 1) text += " " + std::to_string(hours) + provider.Get("timeHour");
    if (minutes >= 1 && days == 0) text += " " + std::to_string(minutes) + provider.Get("timeMin");
    if (seconds >= 1 && days == 0 && hours == 0) text += " " + std::to_string(seconds) + provider.Get("timeSeconds");
    return text;
}

} // namespace Pellik
