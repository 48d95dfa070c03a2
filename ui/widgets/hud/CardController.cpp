/*
 * Fills a card from its data and ties it to two events: a button click publishes the card's id,
 * and a pick of whichever card makes this one dispose itself. Initialize must run before clicks
 * count, since it finds the button and sets the id.
 */
#include "ui/widgets/hud/CardController.h"

#include "engine/content/Serialization.h"
#include "engine/rx/AddTo.h"
#include "game/combat/records/Cards.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

using Brimrock::Ui::CardController;
BRIM_COMPONENT(CardController, "Brimrock.Ui")

namespace Brimrock::Ui {

void CardController::Initialize(const Data::ICard& itemCard, std::uint32_t cardId)
{
    if (disposables) disposables->Dispose();
    disposables = std::make_shared<Engine::CompositeDisposable>();
    id = cardId;
    if (Engine::Text* label = nameLabel.Get()) label->text = itemCard.Id();
    // A card without an icon leaves the sprite already on the image.
    if (Engine::Image* image = icon.Get(); image && itemCard.Icon()) image->sprite = itemCard.Icon();
    if (auto events = Services::ServicesHub::Instance().EventsService())
        Engine::AddTo(events->LevelEvents().OnCardPicked()->Subscribe([this](std::uint32_t) { Dispose(); }),
                      disposables);
    button = GetComponent<Engine::Button>();
    if (Engine::Button* clickable = button.Get()) clickable->onClick.AddListener([this] { OnClick(); });
}

void CardController::OnClick()
{
    if (auto events = Services::ServicesHub::Instance().EventsService()) events->LevelEvents().CardPicked(id);
}

// Runs on a pick and again from OnDestroy; the reset pointer lets the second run skip the
// disposal.
void CardController::Dispose()
{
    if (disposables) disposables->Dispose();
    disposables.reset();
    if (Engine::Button* clickable = button.Get()) clickable->onClick.RemoveAllListeners();
}

} // namespace Brimrock::Ui
