/*
 * Builds a row of star widgets once in Start, by cloning a template under a root, then replays a
 * short show-and-hide animation whenever the event service reports a finished room. Each report
 * reads the level's progress, switches the filled graphic of every star still alive, and runs one
 * tween sequence on the handler's own transform. The root's active flag decides whether the stars
 * can be seen; the sequence's last step clears it again.
 */
#include "ui/widgets/hud/StarsHandler.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/rx/AddTo.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tweens.h"
#include "framework/common/CustomDebug.h"
#include "game/level/ILevelService.h"
#include "game/level/LevelController.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <string>

using Brimrock::Ui::StarController;
using Brimrock::Ui::StarsHandler;
BRIM_COMPONENT(StarController, "Brimrock.Ui")
BRIM_COMPONENT(StarsHandler, "Brimrock.Ui")

namespace Brimrock::Ui {

void StarController::ShowStar(bool isEnabled)
{
    if (Engine::Graphic* star = activeStar.Get()) star->SetEnabled(isEnabled);
}

bool StarController::IsShown() const
{
    const Engine::Graphic* star = activeStar.Get();
    return star && star->Enabled();
}

void StarsHandler::ShowStarsRoot(bool shown)
{
    if (Engine::Transform* root = starsRoot.Get()) root->GetGameObject()->SetActive(shown);
}

void StarsHandler::OnEnable() { ShowStarsRoot(false); }

// Killing the sequence also drops its closing callback, so the root may still be active here;
// OnEnable hides it on the next enable.
void StarsHandler::OnDisable() { Engine::Tweens::Kill(this); }

void StarsHandler::Start()
{
    auto& hub = Services::ServicesHub::Instance();
    auto levels = hub.LevelService();
    levelController = levels ? levels->ActiveLevelController() : nullptr;
    // Without a level or its progression controller, the serialized starsMaxCount stays as the
    // number of stars to build.
    if (Level::LevelController* level = levelController.Get(); level && level->ProgressionController())
        starsMaxCount = level->ProgressionController()->MaxStarsCount();

    const StarController* original = starTemplate.Get();
    Engine::Transform* root = starsRoot.Get();
    if (!original || !root) {
        Corvel::CustomDebug::LogError(std::string("StarsHandler: the ") + (original ? "'starsRoot'" : "star template 'starTemplate'") +
                                          " is missing",
                                      this);
    } else {
        for (int i = 0; i < starsMaxCount; ++i) {
            StarController* star = Engine::Instantiate(original, root);
            // Named by number, so a screen dump tells the stars apart.
            star->GetGameObject()->SetName("Star" + std::to_string(i + 1));
            // A clone copies the template's active state, so an inactive template would otherwise
            // give inactive stars.
            star->GetGameObject()->SetActive(true);
            star->Initialize();
            stars.emplace_back(star);
        }
    }
    // The lambda holds a raw this, so the subscription is tied to this game object.
    if (auto events = hub.EventsService())
        Engine::AddTo(events->LevelEvents().RoomFinished()->Subscribe(
                          [this](Level::LevelController* level) { OnRoomFinished(level); }),
                      GetGameObject());
}

void StarsHandler::OnRoomFinished(Level::LevelController* finished)
{
    ShowStarsRoot(true);
    // The level of the start; a level made after it is the one that finished.
    Level::LevelController* level = levelController.Get();
    if (!level) level = finished;
    const int won = level && level->ProgressionController() ? level->ProgressionController()->GetProgress() : 0;
    // Stars fill from the left of the list: with 3 won out of 5, indexes 0 to 2 light up and 3 and
    // 4 go dark. More wins than stars just fills them all.
    for (std::size_t i = 0; i < stars.size(); ++i)
        if (StarController* star = stars[i].Get()) star->ShowStar(static_cast<int>(i) < won);

    // Works because SetTarget(this) below tags the sequence. A room finished during the animation
    // restarts it, and the old callback can't hide the new stars early.
    Engine::Tweens::Kill(this);
    Engine::Transform* own = GetTransform();
    own->SetLocalScale({PopScale, PopScale, PopScale});
    auto sequence = Engine::Tweens::Sequence();
    sequence->Append(Engine::TransformTweens::Scale(own, 1.0f, PopTime));
    sequence->AppendInterval(HoldTime);
    // Leaves by growing to double size, not by shrinking. The whole run takes 0.3 + 1.5 + 0.3 =
    // 2.1 seconds.
    sequence->Append(Engine::TransformTweens::Scale(own, 2.0f, PopTime));
    sequence->AppendCallback([this] { ShowStarsRoot(false); });
    sequence->SetTarget(this);
    sequence->SetLink(GetGameObject());
}

} // namespace Brimrock::Ui
