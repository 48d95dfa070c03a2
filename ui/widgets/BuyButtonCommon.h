// A price button: its labels show the price, one of two decorations shows whether the
// purchase is possible, and every click of the button raises OnClick.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

namespace Brimrock::Ui {

class BuyButtonCommon : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Button> button;
    std::vector<Engine::Handle<Engine::Text>> priceLabels;
    std::string priceFormat; // kept for the layout; the labels show the plain price
    Engine::Handle<Engine::GameObject> activeRoot;
    Engine::Handle<Engine::GameObject> inactiveRootRoot;

    BRIM_FIELDS(button, priceLabels, priceFormat, activeRoot, inactiveRootRoot)

    Engine::Signal<>& OnClick() { return onClick; }

    // Every label shows the price; activeRoot shown exactly when isActive, inactiveRootRoot
    // exactly when not. The button itself is left as it is.
    void Initialize(int price, bool isActive);

    void Awake() override;

private:
    Engine::Signal<> onClick;
};

} // namespace Brimrock::Ui
