// The 2D skeleton stand-in: skeleton data (bones, slots, skins, animations with their
// lengths and named events), a posed skeleton, an animation state with numbered tracks,
// the scene and UI skeleton components that hold them, and bone followers. Nothing is
// sampled, skinned or drawn: an animation is its name, its duration and its events, and
// the state keeps their timing exact.
//
// Skeleton data is a content asset:
//
//   {"$type": "SkeletonDataAsset",
//    "bones": [{"name": "root"}, {"name": "star", "parent": "root", "x": 12, "y": 40}],
//    "slots": [{"name": "face", "bone": "root", "attachment": "smile"}],
//    "skins": [{"name": "default", "attachments": {"face": ["smile", "frown"]}},
//              {"name": "gold", "attachments": {"face": ["gold_smile"]}}],
//    "animations": [{"name": "appear", "duration": 0.8,
//                    "events": [{"time": 0.5, "name": "flash", "intValue": 1}]},
//                   {"name": "idle", "duration": 2}]}
//
// Bones are listed parents first; a bone's world position is its parent's plus its own
// offset (bones neither rotate nor scale here). A file whose bones, slots or events do not
// fit together fails to load; data without any animation loads but builds no skeleton
// (the component logs why and has neither a skeleton nor an animation state).
//
// Tracks: SetAnimation replaces what a track plays (the replaced entry ends, the queue is
// dropped); AddAnimation queues an entry that starts once the entry before it has played
// `delay` seconds (on an empty track, after `delay` seconds from now). An entry raises
// Start when it becomes current, its events when the play head passes their times (again on
// every loop), Complete at the end of every loop (once for an entry that does not loop,
// which then holds its end), and End when it is replaced, cleared or followed. Each is
// raised by the entry and then by the state. Callbacks may set, add or clear animations;
// the update of that track stops there. Main thread only.
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "engine/core/Signal.h"
#include "engine/math/Vector3.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Canvas;

// --- data ---

struct SkeletonBoneData {
    std::string name;
    // Empty for a root bone; else a bone listed earlier.
    std::string parent;
    // Offset from the parent (skeleton units).
    float x = 0.0f;
    float y = 0.0f;
    BRIM_FIELDS(name, parent, x, y)
};

struct SkeletonSlotData {
    std::string name;
    std::string bone;
    // The attachment shown in the setup pose; empty for none.
    std::string attachment;
    BRIM_FIELDS(name, bone, attachment)
};

struct SkeletonSkinData {
    std::string name;
    // Slot name -> the attachments this skin has for it.
    std::map<std::string, std::vector<std::string>> attachments;
    BRIM_FIELDS(name, attachments)

    bool Has(std::string_view slot, std::string_view attachment) const;
};

// A named event key of an animation.
struct SkeletonEventData {
    std::string name;
    // Seconds from the animation's start (0 .. duration).
    float time = 0.0f;
    std::int32_t intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    BRIM_FIELDS(name, time, intValue, floatValue, stringValue)
};

struct SkeletonAnimationData {
    std::string name;
    // Seconds of one pass (0 .. one day).
    float duration = 0.0f;
    // Ordered by time when the data loads.
    std::vector<SkeletonEventData> events;
    BRIM_FIELDS(name, duration, events)
};

class SkeletonData {
public:
    std::vector<SkeletonBoneData> bones;
    std::vector<SkeletonSlotData> slots;
    std::vector<SkeletonSkinData> skins;
    std::vector<SkeletonAnimationData> animations;
    BRIM_FIELDS(bones, slots, skins, animations)

    // Each nullptr (or -1) when the name is absent.
    const SkeletonAnimationData* FindAnimation(std::string_view name) const;
    const SkeletonBoneData* FindBone(std::string_view name) const;
    int FindBoneIndex(std::string_view name) const;
    int FindSlotIndex(std::string_view name) const;
    const SkeletonSkinData* FindSkin(std::string_view name) const;
    // The skin named "default", or nullptr.
    const SkeletonSkinData* DefaultSkin() const { return FindSkin("default"); }

    // Refuses bones whose parent is unknown or listed later, slots on unknown bones, event
    // times outside their animation, and durations outside 0 .. one day; sorts events.
    void CheckContent(Json::ReadContext& ctx);
    // Checks what CheckContent checks on data made in code; empty when the data is usable
    // (it needs at least one animation), else why not.
    std::string Problem() const;
    // Events of every animation in time order (data made in code).
    void SortEvents();
};

// The asset a skeleton component names.
class SkeletonDataAsset : public ScriptableObject {
public:
    SkeletonDataAsset() = default;
    explicit SkeletonDataAsset(SkeletonData data) : data_(std::move(data)) {}

    // The members of SkeletonData, at the top level of the file.
    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;

    // The data as read, usable or not.
    const SkeletonData& Data() const { return data_; }
    SkeletonData& MutableData() { return data_; }
    // The data when a skeleton can be built from it, else nullptr (with one error naming the
    // asset and the reason, the first time).
    const SkeletonData* GetSkeletonData() const;

private:
    SkeletonData data_;
    mutable bool reported_ = false;
};

// --- posed skeleton ---

class Bone {
public:
    Bone(const SkeletonBoneData& data, Bone* parent) : data_(&data), parent_(parent) { SetToSetupPose(); }
    const SkeletonBoneData& Data() const { return *data_; }
    const std::string& Name() const { return data_->name; }
    Bone* Parent() const { return parent_; }

    // Offset from the parent; the world position follows at UpdateWorldTransform.
    float x = 0.0f;
    float y = 0.0f;
    float WorldX() const { return worldX_; }
    float WorldY() const { return worldY_; }
    void SetToSetupPose();

private:
    friend class Skeleton;
    const SkeletonBoneData* data_;
    Bone* parent_;
    float worldX_ = 0.0f;
    float worldY_ = 0.0f;
};

class Slot {
public:
    Slot(const SkeletonSlotData& data, Bone* bone) : data_(&data), bone_(bone), attachment(data.attachment) {}
    const SkeletonSlotData& Data() const { return *data_; }
    const std::string& Name() const { return data_->name; }
    Bone* GetBone() const { return bone_; }

private:
    const SkeletonSlotData* data_;
    Bone* bone_;

public:
    // The attachment shown; empty for none.
    std::string attachment;
};

class Skeleton {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonDataAsset> asset);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& Data() const { return asset_->Data(); }
    const std::shared_ptr<const SkeletonDataAsset>& Asset() const { return asset_; }

    std::vector<Bone>& Bones() { return bones_; }
    std::vector<Slot>& Slots() { return slots_; }
    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);

    // The skin in use (nullptr: the default skin only).
    const SkeletonSkinData* Skin() const { return skin_; }
    // False (skin unchanged) when the data has no skin of that name.
    bool SetSkin(std::string_view name);
    // Whether the skin in use, or else the default skin, has the attachment for the slot.
    bool HasAttachment(std::string_view slot, std::string_view attachment) const;
    // Shows the attachment in the slot; an empty name clears the slot. False (nothing
    // changed) when the slot is unknown or no skin has the attachment for it.
    bool SetAttachment(std::string_view slot, std::string_view attachment);

    void SetToSetupPose();
    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    // World positions from the bones' offsets, parents first.
    void UpdateWorldTransform();

private:
    std::shared_ptr<const SkeletonDataAsset> asset_;
    std::vector<Bone> bones_;
    std::vector<Slot> slots_;
    const SkeletonSkinData* skin_ = nullptr;
};

// --- animation state ---

class AnimationState;

class TrackEntry {
public:
    TrackEntry(const SkeletonAnimationData& animation, int trackIndex, bool loop, float delay)
        : animation_(&animation), trackIndex_(trackIndex), loop_(loop), delay_(delay) {}
    TrackEntry(const TrackEntry&) = delete;
    TrackEntry& operator=(const TrackEntry&) = delete;

    const SkeletonAnimationData& Animation() const { return *animation_; }
    const std::string& AnimationName() const { return animation_->name; }
    int TrackIndex() const { return trackIndex_; }
    bool Loop() const { return loop_; }
    // Seconds after the start of the entry before it (or after it was added, on an empty
    // track) at which this entry starts.
    float Delay() const { return delay_; }
    // Seconds played since the entry started (negative while it waits on an empty track).
    float TrackTime() const { return static_cast<float>(time_); }
    // Loops completed so far (1 once an entry that does not loop reached its end).
    int CompletedLoops() const { return completed_; }
    // The entry queued after this one, or nullptr.
    TrackEntry* Next() const { return next_.get(); }

    Signal<TrackEntry&> Start;
    Signal<TrackEntry&> Complete;
    Signal<TrackEntry&> End;
    Signal<TrackEntry&, const SkeletonEventData&> Event;

private:
    friend class AnimationState;
    const SkeletonAnimationData* animation_;
    int trackIndex_;
    bool loop_;
    float delay_;
    double time_ = 0.0;
    int completed_ = 0;
    std::size_t eventCursor_ = 0;
    std::int64_t pass_ = 0;
    bool started_ = false;
    bool ended_ = false;
    std::shared_ptr<TrackEntry> next_;
};

using TrackEntryPtr = std::shared_ptr<TrackEntry>;

class AnimationState {
public:
    // Track indices run from 0 to kMaxTracks - 1.
    static constexpr int kMaxTracks = 32;

    explicit AnimationState(std::shared_ptr<const SkeletonDataAsset> asset);
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const SkeletonData& Data() const { return asset_->Data(); }

    // Each answers nullptr (with a warning) for an animation the data lacks or a track
    // index out of range, and changes nothing then.
    TrackEntryPtr SetAnimation(int trackIndex, std::string_view animationName, bool loop);
    TrackEntryPtr AddAnimation(int trackIndex, std::string_view animationName, bool loop, float delay);
    // The entry a track plays, or nullptr.
    TrackEntryPtr GetCurrent(int trackIndex) const;
    // Empties every track (each current entry raises End).
    void ClearTracks();
    void ClearTrack(int trackIndex);
    // Advances every track by `deltaTime` × TimeScale seconds (negative counts as 0).
    void Update(float deltaTime);

    float timeScale = 1.0f;

    Signal<TrackEntry&> Start;
    Signal<TrackEntry&> Complete;
    Signal<TrackEntry&> End;
    Signal<TrackEntry&, const SkeletonEventData&> Event;

private:
    bool ValidTrack(int trackIndex, std::string_view what) const;
    const SkeletonAnimationData* Find(std::string_view name, std::string_view what) const;
    // Raises End for the entry and drops its queue.
    void EndEntry(const TrackEntryPtr& entry);
    void UpdateTrack(int trackIndex, double delta);
    // Plays the entry from its time to `to`; false when a callback changed the track.
    bool Advance(int trackIndex, TrackEntry& entry, double to);
    bool Current(int trackIndex, const TrackEntry& entry, std::uint64_t generation) const;

    std::shared_ptr<const SkeletonDataAsset> asset_;
    std::vector<TrackEntryPtr> tracks_;
    // Bumped whenever a track's current entry changes.
    std::vector<std::uint64_t> generations_;
};

// --- components ---

// What the scene and UI skeletons share: the asset, the posed skeleton and the state,
// made by Initialize (at Awake when the asset is set, or when called). Each frame the
// state advances by the frame's game time and the bones are posed.
class SkeletonComponent : public MonoBehaviour {
public:
    std::shared_ptr<SkeletonDataAsset> skeletonDataAsset;
    // A skin to use instead of the default one; empty for none.
    std::string initialSkinName;
    // Set on track 0 when initialized; empty for none.
    std::string startingAnimation;
    bool startingLoop = false;
    BRIM_FIELDS(skeletonDataAsset, initialSkinName, startingAnimation, startingLoop)

    // Builds the skeleton and the state from the asset; an initialized component keeps
    // them unless `overwrite`. Without an asset, or with data a skeleton cannot be built
    // from, the component ends with neither (an explicit call logs why).
    void Initialize(bool overwrite);
    bool IsValid() const { return skeleton_ != nullptr; }

    Skeleton* GetSkeleton() const { return skeleton_.get(); }
    AnimationState* GetAnimationState() const { return state_.get(); }
    const std::shared_ptr<AnimationState>& AnimationStatePtr() const { return state_; }
    // The data of the skeleton, or nullptr without one.
    const SkeletonData* GetSkeletonData() const { return skeleton_ ? &skeleton_->Data() : nullptr; }

    void Awake() override;
    void Update() override;

private:
    void Build(bool explicitCall);

    std::shared_ptr<Skeleton> skeleton_;
    std::shared_ptr<AnimationState> state_;
};

// A skeleton drawn in the scene: bone positions are in its transform's space.
class SceneSkeleton final : public SkeletonComponent {
public:
    // The world point of a bone of this skeleton.
    Vector3 BoneWorldPoint(const Bone& bone) const;
};

// A skeleton drawn inside a UI canvas: one skeleton unit is the canvas's reference pixels
// per unit in the skeleton's rectangle space.
class UiSkeleton final : public SkeletonComponent {
public:
    // The world point of a bone, with the units of `canvas` (the canvas above the skeleton
    // when null; one unit per skeleton unit without any canvas).
    Vector3 BoneWorldPoint(const Bone& bone, const Canvas* canvas = nullptr) const;
};

// Keeps its object on a bone of a scene skeleton (in LateUpdate, after the skeletons
// moved). A follower whose skeleton or bone is missing stays where it is.
class BoneFollower : public MonoBehaviour {
public:
    Handle<SceneSkeleton> skeletonRenderer;
    std::string boneName;
    BRIM_FIELDS(skeletonRenderer, boneName)

    // Binds to the skeleton's bone; false when the skeleton is missing or lacks the bone.
    bool SetBone(std::string name);
    // The bone followed now, or nullptr.
    Bone* FollowedBone() const;
    void LateUpdate() override;
};

// The same for a UI skeleton; its object should have a rectangle transform.
class UiBoneFollower : public MonoBehaviour {
public:
    Handle<UiSkeleton> skeletonGraphic;
    std::string boneName;
    BRIM_FIELDS(skeletonGraphic, boneName)

    bool SetBone(std::string name);
    Bone* FollowedBone() const;
    void LateUpdate() override;
};

} // namespace Engine
