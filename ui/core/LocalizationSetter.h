// Fills the marked labels of views and list items (BRIM_LOCALIZED, Localization.h) with
// the texts of the current language, and fills them again on every language change.
//
// Labels are kept in the order they were registered. A label destroyed without Remove
// is dropped, with a log line, at the next language change; the others still change.
// Every scene unload forgets all labels (they keep their texts). Main thread only.
#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Signal.h"
#include "engine/di/Contracts.h"
#include "engine/rx/Disposables.h"
#include "engine/types/Object.h"
#include "engine/ui/Text.h"
#include "ui/core/Localization.h"

#include <memory>
#include <vector>

namespace Pellik {

// One registered label.
struct LocalizedObject {
    Engine::Handle<Engine::Text> Text;
    LocalizationAttribute Attribute;
    // None unless set: the label then shows its text as stored, unformatted.
    LocalizationArgs Args;
    void SetArgs(LocalizationArgs args) { Args = std::move(args); }
};

class LocalizationSetter final : public Engine::Object,
                                 public ILocalizationSetter,
                                 public Engine::IInitializable,
                                 public Engine::IDisposable {
public:
    static constexpr int ExecutionOrder = -100;

    explicit LocalizationSetter(std::shared_ptr<ILocalizationProvider> localizationProvider);
    ~LocalizationSetter() override;

    // Listens for scene unloads (Clear) and language changes (every label again, in order).
    void Initialize() override;
    // Stops following language changes.
    void Dispose() override;

    // Each marked label gets its text now and is registered. A marked field that is not a
    // plain text label, or is empty, raises ArgumentException naming the view's type; the
    // labels before it stay registered.
    void InitLocalizable(ILocalizable& localizable) override;
    // Forgets the first registration of each marked label (the same argument errors).
    void Remove(ILocalizable& localizable) override;
    void Clear() override;

    // Keeps `args` for the label's registration, when it has one, and returns the
    // formatted text of `key`.
    std::string CreateLocalizationPattern(Engine::Text* text, std::string_view key, LocalizationArgs args);

private:
    // The label's text from its key; false (logged) when the label is gone.
    bool ApplyLocalization(const LocalizedObject& localizedObject);
    void ChangeLocalization();

    std::shared_ptr<ILocalizationProvider> _localizationProvider;
    std::vector<LocalizedObject> _localizedObjects;
    Engine::CompositeDisposable _disposables;
    Engine::SignalToken _sceneUnloaded = 0;
};

} // namespace Pellik
