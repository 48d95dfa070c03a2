/*
 * Wraps the skeleton runtime so that callers can pass missing skeletons, bones or names and get a
 * null, a false or a fallback position back. Setting and queueing both pass through Check, which
 * yields the animation state or logs the reason, and then attach the callback through Once. The
 * bone position overloads for named bones resolve the name first and fall back to the transform
 * overload when there is no such bone. Engine objects are tested with IsAlive before use.
 */
#include "meta/kit/SkeletonAnimationUtility.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "framework/common/CustomDebug.h"

#include <memory>

namespace Modules::Quillon {

using namespace Engine;
using Corvel::CustomDebug;

namespace {

// Null gives an empty text, so Check can build its log line without a skeleton.
std::string TextOf(const Object* object) { return object ? object->ToString() : std::string(); }

// Calls the callback once, at the signal's first emission, then lets go of it.
void Once(Signal<TrackEntry&>& signal, SkeletonCallback callback)
{
    // The closure is built before Connect returns its token, so both share this slot, which is
    // filled in once the connection exists.
    auto token = std::make_shared<SignalToken>(0);
    Signal<TrackEntry&>* source = &signal;
    *token = signal.Connect([token, source, callback = std::move(callback)](TrackEntry& entry) {
        // Disconnecting drops this closure: keep what it needs on the stack.
        SkeletonCallback keep = callback;
        // Disconnects before calling, so a callback that makes the signal fire again is not run a
        // second time. After this line only the stack copy and the entry are used.
        source->Disconnect(*token);
        keep(entry);
    });
}

} // namespace

AnimationState* SkeletonAnimationUtility::Check(SkeletonComponent* skeleton, std::string_view animationName)
{
    // The liveness test comes first, so the state is requested only from a skeleton that still
    // exists. A missing skeleton and a missing state end in the same log line.
    AnimationState* state = IsAlive(skeleton) ? skeleton->GetAnimationState() : nullptr;
    if (!state) {
        CustomDebug::LogFormat("Skeleton asset {0} corrupted!", TextOf(skeleton));
        return nullptr;
    }
    // The empty name is rejected before the lookup. From here on the state is known to be
    // non-null.
    if (animationName.empty() || !state->Data().FindAnimation(animationName)) {
        CustomDebug::LogFormat("No animation {0} for asset {1}!", animationName, TextOf(skeleton));
        return nullptr;
    }
    return state;
}

TrackEntryPtr SkeletonAnimationUtility::SafeSetAnimation(SkeletonComponent* skeleton, std::string_view animationName,
                                                         int trackIndex, bool loop, SkeletonCallback callback)
{
    AnimationState* state = Check(skeleton, animationName);
    if (!state) return nullptr;
    // The callback is attached to the entry just returned, so it belongs to this one playback and
    // not to later uses of the same animation.
    TrackEntryPtr entry = state->SetAnimation(trackIndex, animationName, loop);
    AddCompleteCallback(entry, std::move(callback));
    return entry;
}

// Takes the delay before the callback, while the UI overload below takes the callback first. Check
// the order when moving a call from one skeleton type to the other.
TrackEntryPtr SkeletonAnimationUtility::SafeAddAnimation(SceneSkeleton* skeleton, std::string_view animationName,
                                                         int trackIndex, bool loop, float delay, SkeletonCallback callback)
{
    AnimationState* state = Check(skeleton, animationName);
    if (!state) return nullptr;
    TrackEntryPtr entry = state->AddAnimation(trackIndex, animationName, loop, delay);
    AddCompleteCallback(entry, std::move(callback));
    return entry;
}

TrackEntryPtr SkeletonAnimationUtility::SafeAddAnimation(UiSkeleton* skeleton, std::string_view animationName,
                                                         int trackIndex, bool loop, SkeletonCallback callback, float delay)
{
    AnimationState* state = Check(skeleton, animationName);
    if (!state) return nullptr;
    TrackEntryPtr entry = state->AddAnimation(trackIndex, animationName, loop, delay);
    AddCompleteCallback(entry, std::move(callback));
    return entry;
}

void SkeletonAnimationUtility::AddCompleteCallback(const TrackEntryPtr& entry, SkeletonCallback callback)
{
    // An empty function is dropped here, which lets the set and queue methods pass their callback
    // on without testing it.
    if (entry && callback) Once(entry->Complete, std::move(callback));
}

void SkeletonAnimationUtility::AddEndCallback(const TrackEntryPtr& entry, SkeletonCallback callback)
{
    if (entry && callback) Once(entry->End, std::move(callback));
}

void SkeletonAnimationUtility::SafeRefreshSkeleton(SceneSkeleton* skeleton)
{
    if (!IsAlive(skeleton)) return;
    if (AnimationState* state = skeleton->GetAnimationState()) {
        // The tracks go first and the setup pose comes last, so no cleared animation is applied
        // over the reset pose.
        state->ClearTracks();
        state->Update(0.0f);
    }
    // Does not depend on the state: a skeleton without one is still put back to its setup pose.
    if (Skeleton* posed = skeleton->GetSkeleton()) posed->SetToSetupPose();
}

bool SkeletonAnimationUtility::SetAttachment(SceneSkeleton* skeleton, std::string_view slotName, std::string_view attachmentName)
{
    Skeleton* posed = IsAlive(skeleton) ? skeleton->GetSkeleton() : nullptr;
    // A missing skeleton, or an attachment the slot does not have, returns false and leaves the
    // slot as it was.
    if (!posed || !posed->HasAttachment(slotName, attachmentName)) return false;
    return posed->SetAttachment(slotName, attachmentName);
}

Vector3 SkeletonAnimationUtility::BoneToWorldPosition(std::string_view boneName, UiSkeleton* skeleton, const Canvas* canvas)
{
    if (!IsAlive(skeleton)) return Vector3::zero;
    Skeleton* posed = skeleton->GetSkeleton();
    const Bone* bone = posed ? posed->FindBone(boneName) : nullptr;
    // Passing a null bone selects the transform's own position, the same fallback the scene
    // overload uses.
    if (!bone) return BoneToWorldPosition(nullptr, skeleton->GetTransform());
    // A destroyed canvas is turned into null, so it is treated like one that was not given.
    return skeleton->BoneWorldPoint(*bone, IsAlive(canvas) ? canvas : nullptr);
}

Vector3 SkeletonAnimationUtility::BoneToWorldPosition(std::string_view boneName, SceneSkeleton* skeleton)
{
    if (!IsAlive(skeleton)) return Vector3::zero;
    Skeleton* posed = skeleton->GetSkeleton();
    // A name that is not found travels on as a null bone, and the overload below turns it into the
    // transform's position.
    return BoneToWorldPosition(posed ? posed->FindBone(boneName) : nullptr, skeleton->GetTransform());
}

Vector3 SkeletonAnimationUtility::BoneToWorldPosition(const Bone* bone, const Transform* transform)
{
    if (!IsAlive(transform)) return Vector3::zero;
    if (!bone) return transform->Position();
    // With the object at (10, 0, 0), unrotated and at scale 1, a bone at (2, 3) gives (12, 3, 0).
    return transform->TransformPoint(Vector3(bone->WorldX(), bone->WorldY(), 0.0f));
}

GameObject* SkeletonAnimationUtility::InstantiateBoneFollower(SceneSkeleton* skeletonRenderer, const std::string& boneName,
                                                              Transform* parent)
{
    // The bone name "hand" gives an object called "handFx". It is created even when the skeleton
    // is missing, and the follower then starts without one.
    GameObject* go = GameObject::Create(boneName + "Fx");
    go->GetTransform()->SetParent(IsAlive(parent) ? parent : nullptr, true);
    auto* follower = go->AddComponent<BoneFollower>();
    // Assigned before SetBone, so the follower already has its skeleton when it is given the bone
    // name.
    follower->skeletonRenderer = IsAlive(skeletonRenderer) ? skeletonRenderer : nullptr;
    follower->SetBone(boneName);
    return go;
}

GameObject* SkeletonAnimationUtility::InstantiateBoneFollower(UiSkeleton* skeletonGraphic, const std::string& boneName,
                                                              Transform* parent)
{
    GameObject* go = GameObject::Create(boneName + "Fx");
    // Added before parenting, so SetParent acts on the rectangle transform.
    go->AddComponent<RectTransform>();
    go->GetTransform()->SetParent(IsAlive(parent) ? parent : nullptr, true);
    auto* follower = go->AddComponent<UiBoneFollower>();
    follower->skeletonGraphic = IsAlive(skeletonGraphic) ? skeletonGraphic : nullptr;
    follower->SetBone(boneName);
    return go;
}

void SkeletonAnimationUtility::InitializeSkeletonAnimation(Component* skeleton, bool overwrite)
{
    if (!IsAlive(skeleton)) return;
    // The concrete type is found at run time, because the parameter is a plain Component.
    // Supporting another skeleton kind takes a further branch here.
    if (auto* scene = dynamic_cast<SceneSkeleton*>(skeleton)) scene->Initialize(overwrite);
    else if (auto* ui = dynamic_cast<UiSkeleton*>(skeleton)) ui->Initialize(overwrite);
}

const SkeletonSkinData* SkeletonAnimationUtility::FindSkin(std::string_view skinName, const Skeleton* skeleton)
{
    return skeleton ? skeleton->Data().FindSkin(skinName) : nullptr;
}

const SkeletonSkinData* SkeletonAnimationUtility::FindSkin(std::string_view skinName, const SceneSkeleton* skeleton)
{
    // Checks only that the component is alive; the overload above handles a null skeleton inside
    // it.
    return IsAlive(skeleton) ? FindSkin(skinName, skeleton->GetSkeleton()) : nullptr;
}

} // namespace Modules::Quillon
