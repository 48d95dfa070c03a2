// A clickable card that reports its id when picked; once any card is picked, no card
// button reacts any more.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/rx/Disposables.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

#include <cstdint>
#include <memory>

namespace Brimrock::Data {
class ICard;
}

namespace Brimrock::Ui {

class CardController : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Text> nameLabel;
    Engine::Handle<Engine::Image> icon;

    BRIM_FIELDS(nameLabel, icon)

    void Initialize(const Data::ICard& itemCard, std::uint32_t cardId);
    // Publishes the pick of this card.
    void OnClick();
    // Ends the subscriptions and removes every click listener of the button.
    void Dispose();

    std::uint32_t Id() const { return id; }

    void OnDestroy() override { Dispose(); }

private:
    Engine::Handle<Engine::Button> button;
    std::uint32_t id = 0;
    std::shared_ptr<Engine::CompositeDisposable> disposables;
};

} // namespace Brimrock::Ui
