// The contracts of the game's texts: the provider that answers a key with the text of
// the current language, the setter that fills the marked labels of views and list
// items, and the mark itself.
//
// A view (or list item) whose labels take their text from a key derives ILocalizable
// and lists those labels once with BRIM_LOCALIZED, next to its BRIM_FIELDS:
//
//   class UiViewLoadingStart : public Pellik::UiViewCanvasGroup, public Pellik::ILocalizable {
//   public:
//       Engine::Handle<Engine::Text> TextLoading;
//       BRIM_FIELDS_DERIVED(Pellik::UiViewCanvasGroup, TextLoading)
//       BRIM_LOCALIZED((TextLoading, "Loading"))
//   };
//
// A setter walks those entries with ForEachLocalizedLabel, which raises the argument
// errors for a marked field that is not a plain text label or that is empty.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/SystemLanguage.h"
#include "engine/core/TimeSpan.h"
#include "engine/rx/Observable.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace Pellik {

// One composite-format argument of a text ("{0}" is the first).
using LocalizationArg = std::variant<std::int64_t, double, std::string>;
// Arguments of a lookup: none at all (the text is returned as stored) or a list, possibly
// empty (the text is formatted, so "\n" becomes a line break and placeholders must match).
using LocalizationArgs = std::optional<std::vector<LocalizationArg>>;

class ILocalizationProvider {
public:
    virtual ~ILocalizationProvider() = default;

    // The language after every change.
    virtual Engine::ObservablePtr<Engine::SystemLanguage> OnChangeLanguage() = 0;
    // The text of `key` in the current language; the key itself when the table lacks it.
    virtual std::string Get(std::string_view key, const LocalizationArgs& args) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual Engine::SystemLanguage GetCurrentLanguage() const = 0;
    // The languages offered, in offering order.
    virtual const std::vector<Engine::SystemLanguage>& GetAvailableLanguages() const = 0;
    virtual void ChangeLanguage(Engine::SystemLanguage language) = 0;
    // A short duration text ("1d 2h", " 4m 7s") built from the unit keys.
    virtual std::string GetTime(const Engine::TimeSpan& timeSpan) = 0;
    // Switches between the first two available languages.
    virtual void ChangeLocalization() = 0;
    // How many keys of the current table contain `text`.
    virtual int GetTemplateCount(std::string_view text) const = 0;

    // A lookup from code: an empty argument list, so the text is formatted.
    std::string Get(std::string_view key) { return Get(key, LocalizationArgs(std::in_place)); }
};

// The key of a marked label.
struct LocalizationAttribute {
    std::string Value;
};

// A marked field as its view lists it. `label` is null when the field is not declared as
// a plain text label (Engine::Handle<Engine::Text>).
struct LocalizedField {
    const char* name = "";
    LocalizationAttribute attribute;
    Engine::Handle<Engine::Text>* label = nullptr;
};

// Views and list items whose marked labels the setter fills.
class ILocalizable {
public:
    virtual ~ILocalizable() = default;
    // Calls `visit` for every marked field in declaration order (BRIM_LOCALIZED writes it).
    virtual void VisitLocalizedFields(const std::function<void(const LocalizedField&)>& visit) = 0;
};

class ILocalizationSetter {
public:
    virtual ~ILocalizationSetter() = default;

    // Fills the marked labels now and again on every language change.
    virtual void InitLocalizable(ILocalizable& localizable) = 0;
    // Forgets the labels of `localizable`.
    virtual void Remove(ILocalizable& localizable) = 0;
    // Forgets every label (they keep their texts).
    virtual void Clear() = 0;
};

// The marked labels of `localizable`, in declaration order. A marked field that is not
// a plain text label raises ArgumentException "Localization attribute can be applied
// only to UI.Text, localizable: <type>", one that is empty "Localization attribute can be
// applied only to UI.Text and not null, localizable: <type>"; the walk stops there, after
// the labels before it were handed over.
void ForEachLocalizedLabel(ILocalizable& localizable,
                           const std::function<void(Engine::Text& label, const LocalizationAttribute& attribute)>& fn);

// The text of a lookup with arguments: every two-character sequence backslash + n
// becomes a line break, then "{0}", "{1}", ... take the arguments ("{{" and "}}" stand
// for braces). A text that does not format gives "ERROR: " and the reason, never throws.
std::string FormatLocalizedText(std::string_view text, const std::vector<LocalizationArg>& args);

// A key with its arguments, for code that hands a text around before it is looked up.
struct LocalizationItemWrapper {
    std::string Key;
    std::vector<LocalizationArg> Args;
    LocalizationItemWrapper(std::string key, std::vector<LocalizationArg> args) : Key(std::move(key)), Args(std::move(args)) {}
};

// The duration text of GetTime: days, hours, minutes and seconds of the span, at most the
// two largest parts that apply, each part the number and the text of its unit key
// ("timeDay", "timeHour", "timeMin", "timeSeconds"); every part but a leading day part
// starts with a blank. A zero or negative span gives "".
std::string FormatShortDuration(const Engine::TimeSpan& timeSpan, ILocalizationProvider& provider);
// The unit keys of FormatShortDuration: days, hours, minutes, seconds.
inline constexpr const char* DurationUnitKeys[] = {"timeDay", "timeHour", "timeMin", "timeSeconds"};

namespace detail {

template <class F>
void VisitLocalized(const std::function<void(const LocalizedField&)>& visit, const char* name, F& field,
                    const char* key)
{
    LocalizedField entry;
    entry.name = name;
    entry.attribute.Value = key;
    if constexpr (std::is_same_v<F, Engine::Handle<Engine::Text>>) entry.label = &field;
    visit(entry);
}

} // namespace detail

} // namespace Pellik

#define BRIM_LOCALIZED_NAME(field, key) #field
#define BRIM_LOCALIZED_REF(field, key) field
#define BRIM_LOCALIZED_KEY(field, key) key
#define BRIM_LOCALIZED_ENTRY(pair)                                                              \
    ::Pellik::detail::VisitLocalized(brimVisit, BRIM_LOCALIZED_NAME pair, BRIM_LOCALIZED_REF pair, \
                                     BRIM_LOCALIZED_KEY pair);

// BRIM_LOCALIZED((field, "key"), (field2, "key2")): the marked fields of an ILocalizable.
#define BRIM_LOCALIZED(...)                                                                     \
    void VisitLocalizedFields(const std::function<void(const ::Pellik::LocalizedField&)>& brimVisit) override \
    {                                                                                           \
        (void)brimVisit;                                                                        \
        BRIM_PP_FOR_EACH(BRIM_LOCALIZED_ENTRY, __VA_ARGS__)                                     \
    }
