// The edge arrows of the in-game screen: one arrow (an IIndicator copied from the template
// under the arrows' root) for each target registered on the indicator events, kept until
// the target is unregistered. Every frame an arrow is hidden while its target is on
// screen, and otherwise shown on the screen's edge where the line from the screen's
// centre towards the target leaves it, pointing outwards.
//
// Positions are anchored positions in the parent canvas's units: the canvas's size
// (W, H), its centre (W / 2, H / 2) and the factor s = W / screen width in pixels, read
// each frame so the arrows follow a rotated or resized screen. A target that was destroyed
// without being unregistered keeps a hidden arrow until it is.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "game/level/IIndicatorService.h"
#include "game/level/feedback/IIndicator.h"
#include "game/services/events/IEventsService.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Brimrock::Level {

class IndicatorsController final : public Engine::MonoBehaviour {
public:
    Engine::Handle<IIndicator> indicatorTemplate;       // the arrow template (a component)
    Engine::Handle<Engine::Transform> indicatorsRoot;   // where arrows are made

    BRIM_FIELDS(indicatorTemplate, indicatorsRoot)

    // Where an off-screen target's arrow goes: its anchored position and its rotation
    // about the screen axis in degrees (-90 right edge, 90 left, 0 top, 180 bottom).
    struct Placement {
        Engine::Vector2 position;
        float angle = 0.0f;
    };
    // The arrow for the target's screen point (pixels), on a canvas of `canvasSize`
    // (centre at its half) with s = `scaleFactor`, for an arrow image of `arrowSize`.
    // The side edges take the targets whose line from the centre has a slope f with
    // |f x W / 2| <= H / 2; a point exactly at the centre goes to the bottom edge's middle.
    static Placement EdgePlacement(const Engine::Vector3& screenPoint, const Engine::Vector2& canvasSize,
                                   float scaleFactor, const Engine::Vector2& arrowSize);

    // Subscribes to the indicator events (the controller exists as long as the in-game
    // screen); the arrows are made and destroyed from then on.
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // --- look-ups for diagnostics and tests ---
    std::size_t IndicatorCount() const { return indicatorsDictionary.size(); }
    // The target's arrow; nullptr when the target has none.
    IIndicator* IndicatorOf(const Engine::Transform* target) const;
    const std::vector<Engine::Transform*>& Keys() const { return keys; }

private:
    struct Entry {
        Engine::Transform* key = nullptr;         // the registration's identity (never read through)
        Engine::Handle<Engine::Transform> target; // whether it still lives
        Engine::Handle<IIndicator> indicator;
    };

    void OnRegistered(Engine::Transform* target);
    void OnUnregistered(Engine::Transform* target);
    void RebuildKeys();
    void ReadCanvas();

    // In registration order.
    std::vector<Entry> indicatorsDictionary;
    std::vector<Engine::Transform*> keys;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    float scaleFactor = 1.0f;
    Engine::Vector3 screenCenter;
    std::shared_ptr<IIndicatorService> indicatorService;
    std::shared_ptr<Services::Events::IEventsService> eventsService;
};

} // namespace Brimrock::Level
