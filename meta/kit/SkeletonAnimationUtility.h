// The kit's helpers over the skeleton runtime: animations set or queued only when the
// skeleton can play them (a plain log line otherwise), one-shot completion and end
// callbacks, bone followers, and bone positions in world space.
//
// Checks before a set or a queue, in order: a skeleton without an animation state (none
// given, never initialized, or a broken asset) logs "Skeleton asset {0} corrupted!"; an
// empty name or one the skeleton's data lacks logs "No animation {0} for asset {1}!".
// Either way nothing is set and the answer is nullptr.
//
// A bone name the skeleton lacks gives the origin of the skeleton's transform, as a
// missing bone does.
#pragma once

#include "engine/anim/Skeleton.h"
#include "engine/math/Vector3.h"

#include <functional>
#include <string>
#include <string_view>

namespace Engine {
class Canvas;
class Component;
class GameObject;
class Transform;
} // namespace Engine

namespace Modules::Quillon {

using SkeletonCallback = std::function<void(Engine::TrackEntry&)>;

class SkeletonAnimationUtility {
public:
    // Sets the animation on the track (replacing what it plays), with `callback` as a
    // one-shot completion callback. Works on scene and UI skeletons.
    static Engine::TrackEntryPtr SafeSetAnimation(Engine::SkeletonComponent* skeleton, std::string_view animationName,
                                                  int trackIndex, bool loop, SkeletonCallback callback = {});
    // Queues the animation after the track's entries, starting `delay` seconds after the
    // entry before it started.
    static Engine::TrackEntryPtr SafeAddAnimation(Engine::SceneSkeleton* skeleton, std::string_view animationName,
                                                  int trackIndex, bool loop, float delay, SkeletonCallback callback = {});
    static Engine::TrackEntryPtr SafeAddAnimation(Engine::UiSkeleton* skeleton, std::string_view animationName,
                                                  int trackIndex, bool loop, SkeletonCallback callback, float delay = 0.0f);

    // Calls `callback` at the entry's first completion (a looping entry calls it once);
    // nothing without a callback or an entry.
    static void AddCompleteCallback(const Engine::TrackEntryPtr& entry, SkeletonCallback callback);
    // The same at the entry's end.
    static void AddEndCallback(const Engine::TrackEntryPtr& entry, SkeletonCallback callback);

    // With an animation state: clears every track and updates the state by 0 s; then, with
    // a skeleton, back to the setup pose.
    static void SafeRefreshSkeleton(Engine::SceneSkeleton* skeleton);
    // Shows the attachment in the slot only when the skeleton has it for that slot.
    static bool SetAttachment(Engine::SceneSkeleton* skeleton, std::string_view slotName, std::string_view attachmentName);

    // The bone's world point: (bone world x, y) × the canvas's reference pixels per unit,
    // from the UI skeleton's own space. Without a canvas, the canvas above the skeleton.
    static Engine::Vector3 BoneToWorldPosition(std::string_view boneName, Engine::UiSkeleton* skeleton,
                                               const Engine::Canvas* canvas);
    static Engine::Vector3 BoneToWorldPosition(std::string_view boneName, Engine::SceneSkeleton* skeleton);
    // (bone world x, y, 0) in the transform's space; the transform's origin without a bone
    // (and the world origin without a transform).
    static Engine::Vector3 BoneToWorldPosition(const Engine::Bone* bone, const Engine::Transform* transform);

    // A new object "<bone>Fx" under `parent` (world position kept) that follows the bone.
    static Engine::GameObject* InstantiateBoneFollower(Engine::SceneSkeleton* skeletonRenderer, const std::string& boneName,
                                                       Engine::Transform* parent);
    // The same for a UI skeleton; the object gets a rectangle transform first.
    static Engine::GameObject* InstantiateBoneFollower(Engine::UiSkeleton* skeletonGraphic, const std::string& boneName,
                                                       Engine::Transform* parent);

    // Initializes a scene or UI skeleton with `overwrite`; nothing for anything else.
    static void InitializeSkeletonAnimation(Engine::Component* skeleton, bool overwrite);

    // The skin of that name in the skeleton's data, or nullptr.
    static const Engine::SkeletonSkinData* FindSkin(std::string_view skinName, const Engine::Skeleton* skeleton);
    static const Engine::SkeletonSkinData* FindSkin(std::string_view skinName, const Engine::SceneSkeleton* skeleton);

private:
    // The state, when the checks pass.
    static Engine::AnimationState* Check(Engine::SkeletonComponent* skeleton, std::string_view animationName);
};

} // namespace Modules::Quillon
