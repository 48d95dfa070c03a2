// The widget of one ammunition clip in a hero's clip bar: a fill from 0 to 1 and a
// reloading look. With a count of 1 it shows as the single clip of the weapon.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"

namespace Brimrock::Ui {

class ClipHandler final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Image> fillImage;      // its fill amount shows the filling
    Engine::Handle<Engine::GameObject> reloading; // shown while the weapon reloads
    BRIM_FIELDS(fillImage, reloading)

    void Initialize(int maxClipsCount) { isSingleClip_ = maxClipsCount == 1; }
    // `filling` is taken within 0 .. 1.
    void SetValue(float filling, bool isReloading);

    float Value() const { return value_; }
    bool IsReloading() const { return isReloading_; }
    bool IsSingleClip() const { return isSingleClip_; }

private:
    float value_ = 1.0f;
    bool isReloading_ = false;
    bool isSingleClip_ = false;
};

} // namespace Brimrock::Ui
