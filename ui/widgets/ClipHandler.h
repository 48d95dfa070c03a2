// The widget of one ammunition clip in a hero's clip bar. A full clip shows its full
// image; a clip being filled or reloaded shows the partition image at its fill. With a
// count of 1 the widget is the weapon's only clip and the full image shows the fill itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/ui/Image.h"

namespace Brimrock::Ui {

class ClipHandler final : public Engine::MonoBehaviour {
public:
    Engine::Handle<Engine::Image> fullClip;
    Engine::Handle<Engine::Image> partitionClip;
    bool singleClip = false;
    BRIM_FIELDS(fullClip, partitionClip, singleClip)

    // The full image shown, the partition image full and hidden.
    void Start() override;

    void Initialize(int maxClipsCount) { singleClip = maxClipsCount == 1; }
    // `filling` of this clip, 0 .. 1.
    void SetValue(float filling, bool isReloading);

    // The last filling given.
    float Value() const { return value_; }
    bool IsSingleClip() const { return singleClip; }

private:
    float value_ = 1.0f;
};

} // namespace Brimrock::Ui
