/*
 * Turns an integer price and a can-buy flag into label text and two opposed decorations, and
 * passes the button's clicks on as the component's own signal.
 */
#include "ui/widgets/BuyButtonCommon.h"

#include "engine/content/Serialization.h"

using Brimrock::Ui::BuyButtonCommon;
BRIM_COMPONENT(BuyButtonCommon, "Brimrock.Ui")

namespace Brimrock::Ui {

void BuyButtonCommon::Awake()
{
    if (Engine::Button* clickable = button.Get())
        clickable->onClick.AddListener([this] {
            if (!onClick.Empty()) onClick.Emit();
        });
}

// Initialize(250, false) writes "250" on the labels, hides activeRoot and shows inactiveRootRoot.
void BuyButtonCommon::Initialize(int price, bool isActive)
{
    const std::string text = std::to_string(price);
    for (const auto& label : priceLabels)
        if (Engine::Text* shown = label.Get()) shown->text = text;
    if (Engine::GameObject* root = activeRoot.Get()) root->SetActive(isActive);
    if (Engine::GameObject* root = inactiveRootRoot.Get()) root->SetActive(!isActive);
}

} // namespace Brimrock::Ui
