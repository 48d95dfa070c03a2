/*
 * Selection lives only in the animators: Awake gathers the child buttons and hooks each click to
 * OnButtonClick, and SelectButton then rewrites one flag on the whole group, without remembering
 * the selected button.
 */
#include "ui/widgets/ButtonsToggleGroup.h"

#include "engine/anim/Animator.h"
#include "engine/content/Serialization.h"

using Brimrock::Ui::ButtonsToggleGroup;
BRIM_COMPONENT(ButtonsToggleGroup, "Brimrock.Ui")

namespace Brimrock::Ui {

void ButtonsToggleGroup::Awake()
{
    buttons.clear();
    for (Engine::Button* button : GetComponentsInChildren<Engine::Button>(false)) buttons.emplace_back(button);
    animationBoolHash = Engine::Animator::StringToHash(animationBoolName);
    for (const auto& handle : buttons) {
        Engine::Button* button = handle.Get();
        const Engine::Handle<Engine::Button> self(button);
        button->onClick.AddListener([this, self] {
            if (Engine::Button* clicked = self.Get()) OnButtonClick(clicked);
        });
    }
}

void ButtonsToggleGroup::SelectButton(Engine::Button* target)
{
    if (!target || !target->GetComponent<Engine::Animator>()) return;
    for (const auto& handle : buttons) {
        Engine::Button* button = handle.Get();
        if (!button) continue;
        // With inverseBool false the target gets true and the rest false; with it true, the target
        // gets false and the rest true.
        if (auto* animator = button->GetComponent<Engine::Animator>())
            animator->SetBool(animationBoolHash, (button == target) != inverseBool);
    }
}

} // namespace Brimrock::Ui
