// Two small components that give hits and deaths their feel.
//
// BlinkTweener makes a body glow through the rim ("falloff") term of the character shader,
// driven only through one property block shared by the glowing renderers: "_FalloffColor"
// (clear: no glow) and "_FalloffPower" (10 at rest; lower is a wider, stronger rim). Only
// renderers among the root's active children whose material uses the falloff shader glow;
// without one the component stays inert for good. A dying enemy whose record asks for the
// shader look gets the death blink (started by its skin): its glow colour runs through the
// record's gradient over the overkill length while the power swings 10 -> 10 - power -> 10
// without end; the colour is cleared (and its sweep stopped) when the overkill ends. The one-shot white blink
// (SingleBlinkEffect) stands ready but no game event starts it: hits do not blink.
//
// HitShakeController jolts the skin's shake anchor along every hit the character takes:
// onHitShakeMoves out-and-back local moves whose amplitude falls linearly from
// onHitShakeValue to 1/moves of it, the whole shake lasting onHitShakeTime. A new hit
// restarts the shake from the rest position; the death stops it where it stands and no
// later hit shakes. A skin without shake anchor never shakes. One sequence, built at the
// first hit, is replayed by every later one.
//
// Tweens run in scaled time, linked to the character's root. Main thread only.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Gradient.h"
#include "engine/math/Vector3.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Data {
class GameTimingsData;
}

namespace Brimrock::Character {

class ICharacterManager;

class BlinkTweener final : public Engine::MonoBehaviour {
public:
    // The falloff shader's colour property.
    static int FalloffColor();
    static constexpr const char* FalloffPower = "_FalloffPower";
    static constexpr float RestingPower = 10.0f;
    static constexpr const char* FalloffShaderName = "Quorvane/Shader+MULTIFUNC+MULTILIGHT_Normal_Falloff";

    void Initialize(Engine::GameObject* blinkObject, ICharacterManager* characterManager);
    void DeathBlinkEffect(const Engine::Gradient& gradient, float power, float overkillDuration, float deathBlinkDuration);
    void SingleBlinkEffect();

    // Glow steps; none does anything while the component is inert.
    void RevertFalloffColor();
    void SetPropertyColor(const Engine::Color& color);
    void SetTintEffect(float percent);
    void SetDeathPropertyColorPercent(float currentTime);

    // Whether any renderer glows (false: inert).
    bool IsArmed() const { return hasBlock_; }
    std::size_t RendererCount() const { return myRenderers_.size(); }

private:
    void Apply();

    Engine::TweenPtr sequence_;
    Engine::TweenPtr colourSweep_;
    std::vector<Engine::Handle<Engine::Renderer>> myRenderers_;
    Engine::MaterialPropertyBlock propertyBlock_;
    bool hasBlock_ = false;
    ICharacterManager* characterManager_ = nullptr;
    Engine::Color blinkColor_ = Engine::Color::white;
    float blinkDuration_ = 0.15f;
    bool isDead_ = false;
    float overkillDuration_ = 0.0f;
    Engine::Gradient deathGradient_;
    std::string shaderName_ = FalloffShaderName;
};

class HitShakeController final : public Engine::MonoBehaviour {
public:
    void Initialize(ICharacterManager* character, Engine::Transform* target);
    // Nothing without an anchor or once the character is dead.
    void Shake(const Engine::Vector3& direction);

    const Engine::Vector3& DefaultPosition() const { return defaultPosition_; }

    void Start() override;
    void OnDestroy() override;

private:
    Engine::TweenPtr BuildShake(float moves, float moveTime);

    ICharacterManager* character_ = nullptr;
    Engine::Handle<Engine::Transform> target_;
    Engine::TweenPtr sequence_;
    Engine::Vector3 defaultPosition_;
    // The current hit's direction in the anchor's space, and the distance along it.
    Engine::Vector3 direction_;
    float offset_ = 0.0f;
    // The timings the kept sequence was built with.
    float builtMoves_ = 0.0f;
    float builtMoveTime_ = 0.0f;
    float builtValue_ = 0.0f;
    std::shared_ptr<Data::GameTimingsData> timings_;
    bool isDead_ = false;
};

} // namespace Brimrock::Character
