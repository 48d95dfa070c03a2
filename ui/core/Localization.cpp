/*
 * Walks the marked labels of a view or list item, formats looked-up texts and builds short
 * duration texts. ForEachLocalizedLabel checks a field just before handing its label to the
 * callback, and FormatShortDuration asks the given provider for its unit texts. The functions keep
 * no state between calls.
 */
#include "ui/core/Localization.h"

#include "engine/types/Exceptions.h"
#include "engine/types/Object.h"
#include "engine/types/TypeInfo.h"
#include "engine/types/TypeRegistry.h"

#include <fmt/args.h>
#include <fmt/format.h>

#include <typeinfo>

namespace Pellik {

namespace {

std::string TypeNameOf(ILocalizable& localizable)
{
    // ILocalizable does not derive from Engine::Object, so this casts across to the object's other
    // base; a class without that base is named through its C++ type instead.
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

std::string FormatLocalizedText(std::string_view text, const std::vector<LocalizationArg>& args)
{
    std::string pattern;
    pattern.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before another character, is copied unchanged.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            pattern += '\n';
            ++i;
        } else {
            pattern += text[i];
        }
    }
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    for (const LocalizationArg& arg : args) std::visit([&store](const auto& value) { store.push_back(value); }, arg);
    try {
        // A placeholder without an argument, such as {1} with a single argument, or an unmatched
        // brace makes vformat throw.
        return fmt::vformat(pattern, store);
    } catch (const std::exception& e) {
        return std::string("ERROR: ") + e.what();
    }
}

std::string FormatShortDuration(const Engine::TimeSpan& timeSpan, ILocalizationProvider& provider)
{
    std::string text;
    if (timeSpan.Ticks() <= 0) return text;
    const int days = timeSpan.Days();
    const int hours = timeSpan.Hours();
    const int minutes = timeSpan.Minutes();
    const int seconds = timeSpan.Seconds();
    if (days >= 1) text += std::to_string(days) + provider.Get(DurationUnitKeys[0]);
    if (hours >= 1) text += " " + std::to_string(hours) + provider.Get(DurationUnitKeys[1]);
    // Smaller parts are dropped by the larger ones present: 1 day 0 hours 5 minutes shows the day
    // alone, and 2 hours 0 minutes 5 seconds shows only the hours. A positive span under one
    // second gives an empty text.
    if (minutes >= 1 && days == 0) text += " " + std::to_string(minutes) + provider.Get(DurationUnitKeys[2]);
    if (seconds >= 1 && days == 0 && hours == 0) text += " " + std::to_string(seconds) + provider.Get(DurationUnitKeys[3]);
    return text;
}

} // namespace Pellik
