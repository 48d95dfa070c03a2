/*
 * Keeps a list of labels, each with its key and arguments, and writes their texts from the
 * provider. InitLocalizable fills a label and appends its entry; the subscription made in
 * Initialize walks that list again on each language announcement, so Initialize has to run before
 * the first one. Remove, Clear and a scene unload take entries out without touching the labels'
 * texts.
 */
#include "ui/core/LocalizationSetter.h"

#include "engine/core/Scene.h"
#include "engine/log/Debug.h"
#include "engine/rx/AddTo.h"
#include "engine/types/TypeRegistry.h"

#include <algorithm>

namespace Pellik {

LocalizationSetter::LocalizationSetter(std::shared_ptr<ILocalizationProvider> localizationProvider)
    : _localizationProvider(std::move(localizationProvider))
{
}

LocalizationSetter::~LocalizationSetter()
{
    // The unload registration outlives Dispose, but never the setter.
    if (_sceneUnloaded) Engine::SceneManager::SceneUnloaded().Disconnect(_sceneUnloaded);
}

void LocalizationSetter::Initialize()
{
    // The token doubles as the "connected" flag, so a second Initialize adds no second connection.
    // The handler holds a bare `this`, which is why the destructor must disconnect it.
    if (!_sceneUnloaded) _sceneUnloaded = Engine::SceneManager::SceneUnloaded().Connect([this](Engine::Scene*) { Clear(); });
    Engine::AddTo(_localizationProvider->OnChangeLanguage()->Subscribe([this](Engine::SystemLanguage) { ChangeLocalization(); }),
                  _disposables);
}

void LocalizationSetter::Dispose() { _disposables.Dispose(); }

void LocalizationSetter::InitLocalizable(ILocalizable& localizable)
{
    ForEachLocalizedLabel(localizable, [this](Engine::Text& label, const LocalizationAttribute& attribute) {
        LocalizedObject entry{Engine::Handle<Engine::Text>(&label), attribute, std::nullopt};
        // The text is written before the entry is stored: if the lookup throws, this label is not
        // registered.
        ApplyLocalization(entry);
        _localizedObjects.push_back(std::move(entry));
    });
}

void LocalizationSetter::Remove(ILocalizable& localizable)
{
    ForEachLocalizedLabel(localizable, [this](Engine::Text& label, const LocalizationAttribute&) {
        // Only the first match goes: a label registered twice is still followed through its second
        // entry.
        auto found = std::find_if(_localizedObjects.begin(), _localizedObjects.end(),
                                  [&label](const LocalizedObject& entry) { return entry.Text.Get() == &label; });
        if (found != _localizedObjects.end()) _localizedObjects.erase(found);
    });
}

void LocalizationSetter::Clear() { _localizedObjects.clear(); }

std::string LocalizationSetter::CreateLocalizationPattern(Engine::Text* text, std::string_view key, LocalizationArgs args)
{
    // The null check on `text` matters: a destroyed label's handle also answers null, so a null
    // `text` would otherwise match a dead entry.
    auto found = std::find_if(_localizedObjects.begin(), _localizedObjects.end(),
                              [text](const LocalizedObject& entry) { return text && entry.Text.Get() == text; });
    // The arguments are stored for later language changes, but `key` is not: those changes format
    // the registered key. The label is not written here; the caller gets the text.
    if (found != _localizedObjects.end()) found->SetArgs(args);
    return _localizationProvider->Get(key, args);
}

bool LocalizationSetter::ApplyLocalization(const LocalizedObject& localizedObject)
{
    Engine::Text* label = localizedObject.Text.Get();
    if (!label) {
        Engine::Debug::LogError("LocalizationSetter ApplyLocalization error localizedObject is null " +
                                localizedObject.Attribute.Value);
        return false;
    }
    label->text = _localizationProvider->Get(localizedObject.Attribute.Value, localizedObject.Args);
    return true;
}

void LocalizationSetter::ChangeLocalization()
{
    // By index, on a copy of each entry: whatever runs inside a lookup (its log line's
    // handlers) may change the list.
    for (std::size_t i = 0; i < _localizedObjects.size();) {
        const LocalizedObject entry = _localizedObjects[i];
        const bool alive = ApplyLocalization(entry);
        // A lookup that led to Clear leaves the list shorter than `i`, and erasing at `i` would
        // then run past the end.
        if (i >= _localizedObjects.size()) break;
        // The index moves only past live labels. With three entries and the second one dead,
        // erasing index 1 slides the third into its place, and the next round handles it.
        if (alive) ++i;
        else _localizedObjects.erase(_localizedObjects.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace Pellik

BRIM_INTERFACE(Pellik::ILocalizationSetter, "Pellik")
BRIM_TYPE(Pellik::LocalizationSetter, "Pellik",
          .Implements<Pellik::ILocalizationSetter>().Ctor<std::shared_ptr<Pellik::ILocalizationProvider>>())
