// The card-choice autopick: taps the first tile of every in-run card offer as a finger
// would (through the UI inspector's tap check, so a covered offer waits, as under the
// pause popup). Switched on by the script's `autopick on`; it stays until `autopick off`.
// The offer is found through the card-choice views that are shown, never by a search of
// the scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <functional>

namespace Brimrock::Headless {

class Autopick final : public Engine::MonoBehaviour {
public:
    // What it taps: the offer's first tile's card button (by the UI inspector's names).
    static constexpr const char* Target = "CollectionUIViewCardItem/#0/cardButton";
    // That button on the first shown offer that has one; nullptr when none is shown.
    static Engine::GameObject* ShownOfferButton();
    // Its own finger, apart from the UI driver's (0) and the autopilot's (1).
    int fingerId = 2;
    // Frames after a tap at which an offer still shown on the tapped tile is tapped again.
    static constexpr std::int64_t RetapFrames = 30;
    // When set, the offer is looked for only while this says one is shown (a run that
    // holds the offer's presenter asks it), not by a search of the scene every frame.
    std::function<bool()> offerShown;

    // Offers tapped so far.
    int Picks() const { return picks_; }

    void Update() override;

private:
    // The button last tapped while its offer still shows: an offer fading out after its
    // pick is not tapped again, the next offer on the same pooled tile is.
    Engine::Handle<Engine::GameObject> tapped_;
    std::int64_t tappedAtFrame_ = 0;
    std::int64_t busyUntilFrame_ = 0;
    int picks_ = 0;
};

} // namespace Brimrock::Headless
