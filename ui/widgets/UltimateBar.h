// The mana bar of the in-run screen (template "Prefabs/Common/Common_UltimateBar"): a
// progress bar that follows the squad's ultimate charge, with an effect object shown
// while the charge is full. It empties at every level start, plays the "progressbar"
// sound on every positive charge change, and stays hidden when the content data turn
// the skills panel off or the developer switch turns mana off at its start.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "ui/widgets/ProgressBar.h"

#include <memory>

namespace Brimrock::Services::Events {
class IEventsService;
class UltimateInfo;
} // namespace Brimrock::Services::Events

namespace Brimrock::Ui {

class UltimateBar : public Engine::MonoBehaviour {
public:
    static constexpr const char* ProgressSound = "progressbar";

    Engine::Handle<ProgressBar> progressBar;
    Engine::Handle<Engine::GameObject> vfx; // shown while the charge is full

    BRIM_FIELDS(progressBar, vfx)

    void Initialize() {}

    void Awake() override;
    void Start() override;

private:
    void OnProgressChanged(const Services::Events::UltimateInfo& info);
    void OnLevelStarted();

    std::shared_ptr<Services::Events::IEventsService> eventsService;
};

} // namespace Brimrock::Ui
