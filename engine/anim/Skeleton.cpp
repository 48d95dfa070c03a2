/*
 * Validates skeleton data, builds posed skeletons from it, and advances numbered animation tracks
 * that raise signals as their time passes. A component's Build turns an accepted asset into a
 * Skeleton and an AnimationState, which both share ownership of the asset because their bones,
 * slots, skins and track entries point into its data. Each frame the component updates the state
 * first and the bones' world positions second, and the followers read those positions in
 * LateUpdate. Signal callbacks may change tracks in the middle of an update, so each track has a
 * generation number that is compared after the signals raised while an entry plays.
 */
#include "engine/anim/Skeleton.h"

#include "engine/content/Serialization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/log/Debug.h"
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace Engine {

namespace {

constexpr float kMaxDuration = 86400.0f;
// Loops one update may complete; a tiny animation under a huge step skips the rest.
constexpr int kMaxLoopsPerUpdate = 1000;

// Linear search in which the first match wins, so of two skins with the same name only the earlier
// one can be found.
template <class T>
int IndexByName(const std::vector<T>& list, std::string_view name)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name) return static_cast<int>(i);
    return -1;
}

// Every problem of the data, for the content reader (errors) or for data made in code.
template <class Report>
void CheckData(const SkeletonData& data, Report&& report)
{
    // The sets hold views into the strings of `data`, which must stay unchanged while the check
    // runs. Empty names are never inserted, so a slot with an empty bone name is reported as being
    // on an unknown bone.
    std::set<std::string_view> bones;
    for (std::size_t i = 0; i < data.bones.size(); ++i) {
        const auto& b = data.bones[i];
        if (b.name.empty()) report("bone " + std::to_string(i) + " has no name");
        else if (!bones.insert(b.name).second) report("bone '" + b.name + "' is listed twice");
        if (!b.parent.empty() && !bones.contains(b.parent))
            report("bone '" + b.name + "' names the parent '" + b.parent + "', which is not listed before it");
        if (!std::isfinite(b.x) || !std::isfinite(b.y)) report("bone '" + b.name + "' has a position that is not a number");
    }
    std::set<std::string_view> slots;
    for (const auto& s : data.slots) {
        if (s.name.empty()) report("a slot has no name");
        else if (!slots.insert(s.name).second) report("slot '" + s.name + "' is listed twice");
        if (!bones.contains(s.bone)) report("slot '" + s.name + "' is on the unknown bone '" + s.bone + "'");
    }
    // Only the slot names of a skin are compared here; attachment names are looked up later, by
    // HasAttachment.
    for (const auto& skin : data.skins)
        for (const auto& [slot, names] : skin.attachments)
            if (!slots.contains(slot)) report("skin '" + skin.name + "' names the unknown slot '" + slot + "'");
    std::set<std::string_view> animations;
    for (const auto& a : data.animations) {
        if (a.name.empty()) report("an animation has no name");
        else if (!animations.insert(a.name).second) report("animation '" + a.name + "' is listed twice");
        // Written as a negated range so that a NaN duration, for which both comparisons are false,
        // is reported too. The event check below uses the same form.
        if (!(a.duration >= 0.0f && a.duration <= kMaxDuration))
            report("animation '" + a.name + "' has the duration " + std::to_string(a.duration) + ", outside 0..86400 s");
        // Both ends are allowed: with a duration of 0.8, events at 0 and at 0.8 pass and one at
        // 0.9 is reported.
        for (const auto& e : a.events)
            if (!(e.time >= 0.0f && e.time <= a.duration))
                report("event '" + e.name + "' of animation '" + a.name + "' lies outside the animation");
    }
}

} // namespace

// --- data ---

bool SkeletonSkinData::Has(std::string_view slot, std::string_view attachment) const
{
    // The map is keyed by std::string with the default ordering, so find needs a real string made
    // from the view.
    auto it = attachments.find(std::string(slot));
    return it != attachments.end() && std::find(it->second.begin(), it->second.end(), attachment) != it->second.end();
}

// The result points into `animations`, so it is valid only until that vector is changed. Track
// entries keep such pointers for as long as they live.
const SkeletonAnimationData* SkeletonData::FindAnimation(std::string_view name) const
{
    const int i = IndexByName(animations, name);
    return i < 0 ? nullptr : &animations[static_cast<std::size_t>(i)];
}

const SkeletonBoneData* SkeletonData::FindBone(std::string_view name) const
{
    const int i = IndexByName(bones, name);
    return i < 0 ? nullptr : &bones[static_cast<std::size_t>(i)];
}

int SkeletonData::FindBoneIndex(std::string_view name) const { return IndexByName(bones, name); }
int SkeletonData::FindSlotIndex(std::string_view name) const { return IndexByName(slots, name); }

const SkeletonSkinData* SkeletonData::FindSkin(std::string_view name) const
{
    const int i = IndexByName(skins, name);
    return i < 0 ? nullptr : &skins[static_cast<std::size_t>(i)];
}

// Advance walks the events with a cursor and stops at the first one later than the play head, so
// an event listed after a later one would be raised late. The sort is stable: events with equal
// times keep their listed order.
void SkeletonData::SortEvents()
{
    for (auto& a : animations)
        std::stable_sort(a.events.begin(), a.events.end(),
                         [](const SkeletonEventData& l, const SkeletonEventData& r) { return l.time < r.time; });
}

void SkeletonData::CheckContent(Json::ReadContext& ctx)
{
    CheckData(*this, [&ctx](const std::string& problem) { ctx.Error(problem); });
    SortEvents();
}

// The whole check runs, but only the first problem is kept. Missing animations are named only when
// nothing else is wrong. Events are not sorted here, so data made in code needs its own call to
// SortEvents.
std::string SkeletonData::Problem() const
{
    std::string first;
    CheckData(*this, [&first](const std::string& problem) {
        if (first.empty()) first = problem;
    });
    if (first.empty() && animations.empty()) first = "it has no animations";
    return first;
}

void SkeletonDataAsset::ReadJson(const Json::Value& value, Json::ReadContext& ctx) { Json::Read(value, data_, ctx); }

void SkeletonDataAsset::WriteJson(Json::Value& value, Json::WriteContext& ctx) const { Json::Write(value, data_, ctx); }

// The data is checked again on every call, so data corrected through MutableData is accepted
// later. `reported_` limits only the logging, and it is never set back.
const SkeletonData* SkeletonDataAsset::GetSkeletonData() const
{
    const std::string problem = data_.Problem();
    if (problem.empty()) return &data_;
    if (!reported_) {
        reported_ = true;
        Debug::LogError("Skeleton data '" + Name() + "' cannot build a skeleton: " + problem);
    }
    return nullptr;
}

// --- posed skeleton ---

void Bone::SetToSetupPose()
{
    x = data_->x;
    y = data_->y;
}

Skeleton::Skeleton(std::shared_ptr<const SkeletonDataAsset> asset) : asset_(std::move(asset))
{
    const SkeletonData& data = asset_->Data();
    // Sized once: bones and slots point at each other.
    bones_.reserve(data.bones.size());
    // Each bone is looked up among all the data's bones, but only one already built can become its
    // parent. An index at or beyond the current size gives null, and the bone is then placed like
    // a root.
    for (const auto& b : data.bones) {
        const int parent = b.parent.empty() ? -1 : data.FindBoneIndex(b.parent);
        Bone* p = parent >= 0 && parent < static_cast<int>(bones_.size()) ? &bones_[static_cast<std::size_t>(parent)] : nullptr;
        bones_.emplace_back(b, p);
    }
    slots_.reserve(data.slots.size());
    for (const auto& s : data.slots) slots_.emplace_back(s, FindBone(s.bone));
    // The constructors of the bones fill in only the offsets; this call gives them their first
    // world positions.
    UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name)
{
    for (auto& b : bones_)
        if (b.Name() == name) return &b;
    return nullptr;
}

Slot* Skeleton::FindSlot(std::string_view name)
{
    for (auto& s : slots_)
        if (s.Name() == name) return &s;
    return nullptr;
}

// Changes only where attachments are looked up from now on. Slots keep showing what they show,
// even if the new skin lacks it.
bool Skeleton::SetSkin(std::string_view name)
{
    const SkeletonSkinData* skin = Data().FindSkin(name);
    if (!skin) return false;
    skin_ = skin;
    return true;
}

bool Skeleton::HasAttachment(std::string_view slot, std::string_view attachment) const
{
    // The default skin backs up the chosen one: if "gold" has only "gold_smile" for the face and
    // the default skin has "smile", both names are accepted while "gold" is in use.
    if (skin_ && skin_->Has(slot, attachment)) return true;
    const SkeletonSkinData* fallback = Data().DefaultSkin();
    return fallback && fallback->Has(slot, attachment);
}

bool Skeleton::SetAttachment(std::string_view slot, std::string_view attachment)
{
    Slot* s = FindSlot(slot);
    if (!s) return false;
    if (!attachment.empty() && !HasAttachment(slot, attachment)) return false;
    s->attachment = std::string(attachment);
    return true;
}

void Skeleton::SetToSetupPose()
{
    SetBonesToSetupPose();
    SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose()
{
    for (auto& b : bones_) b.SetToSetupPose();
    UpdateWorldTransform();
}

// Copies the names from the data without asking HasAttachment, unlike SetAttachment.
void Skeleton::SetSlotsToSetupPose()
{
    for (auto& s : slots_) s.attachment = s.Data().attachment;
}

void Skeleton::UpdateWorldTransform()
{
    // Parents are listed first, so one pass in order sees every parent posed.
    for (auto& b : bones_) {
        // Reads the parent's world position as written earlier in this same loop: with the root
        // moved to x = 5, a child at offset 12 lands at 17.
        b.worldX_ = b.x + (b.parent_ ? b.parent_->worldX_ : 0.0f);
        b.worldY_ = b.y + (b.parent_ ? b.parent_->worldY_ : 0.0f);
    }
}

// --- animation state ---

AnimationState::AnimationState(std::shared_ptr<const SkeletonDataAsset> asset) : asset_(std::move(asset)) {}

bool AnimationState::ValidTrack(int trackIndex, std::string_view what) const
{
    if (trackIndex >= 0 && trackIndex < kMaxTracks) return true;
    Debug::LogWarning(std::string(what) + ": track " + std::to_string(trackIndex) + " is outside 0.." +
                      std::to_string(kMaxTracks - 1));
    return false;
}

const SkeletonAnimationData* AnimationState::Find(std::string_view name, std::string_view what) const
{
    const SkeletonAnimationData* animation = Data().FindAnimation(name);
    if (!animation)
        Debug::LogWarning(std::string(what) + ": skeleton data '" + asset_->Name() + "' has no animation '" +
                          std::string(name) + "'");
    return animation;
}

// Start is not raised here but in the track's next UpdateTrack, so a caller can still connect to
// the returned entry's signals. Both checks come before any change, which leaves the track as it
// was on failure.
TrackEntryPtr AnimationState::SetAnimation(int trackIndex, std::string_view animationName, bool loop)
{
    if (!ValidTrack(trackIndex, "SetAnimation")) return nullptr;
    const SkeletonAnimationData* animation = Find(animationName, "SetAnimation");
    if (!animation) return nullptr;
    auto entry = std::make_shared<TrackEntry>(*animation, trackIndex, loop, 0.0f);
    if (tracks_.size() <= static_cast<std::size_t>(trackIndex)) {
        tracks_.resize(static_cast<std::size_t>(trackIndex) + 1);
        generations_.resize(tracks_.size(), 0);
    }
    // The new entry is in place and the generation raised before the old one ends, so an End
    // callback sees the new entry as current and may even replace it again.
    TrackEntryPtr replaced = std::move(tracks_[static_cast<std::size_t>(trackIndex)]);
    tracks_[static_cast<std::size_t>(trackIndex)] = entry;
    ++generations_[static_cast<std::size_t>(trackIndex)];
    if (replaced) EndEntry(replaced);
    return entry;
}

TrackEntryPtr AnimationState::AddAnimation(int trackIndex, std::string_view animationName, bool loop, float delay)
{
    if (!ValidTrack(trackIndex, "AddAnimation")) return nullptr;
    const SkeletonAnimationData* animation = Find(animationName, "AddAnimation");
    if (!animation) return nullptr;
    auto entry = std::make_shared<TrackEntry>(*animation, trackIndex, loop, delay);
    if (tracks_.size() <= static_cast<std::size_t>(trackIndex)) {
        tracks_.resize(static_cast<std::size_t>(trackIndex) + 1);
        generations_.resize(tracks_.size(), 0);
    }
    // The reference is taken after the resize, which could have moved the elements.
    TrackEntryPtr& current = tracks_[static_cast<std::size_t>(trackIndex)];
    if (!current) {
        // On an empty track the delay becomes negative time: with a delay of 0.5 the entry begins
        // at -0.5, and an update of 0.2 brings it to -0.3. A negative delay counts as 0.
        entry->time_ = -std::max(0.0, static_cast<double>(delay));
        current = entry;
        ++generations_[static_cast<std::size_t>(trackIndex)];
        return entry;
    }
    // The entry goes to the end of the queue, and its delay counts from the start of the entry
    // just before it. The generation stays the same because the current entry does, so a callback
    // that only queues does not stop the update.
    TrackEntry* last = current.get();
    while (last->next_) last = last->next_.get();
    last->next_ = entry;
    return entry;
}

TrackEntryPtr AnimationState::GetCurrent(int trackIndex) const
{
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= tracks_.size()) return nullptr;
    return tracks_[static_cast<std::size_t>(trackIndex)];
}

void AnimationState::ClearTracks()
{
    // The size is read on each pass, so a track that an End callback adds at a higher index is
    // cleared too, while an animation it sets on a track already passed stays.
    for (std::size_t i = 0; i < tracks_.size(); ++i) ClearTrack(static_cast<int>(i));
}

void AnimationState::ClearTrack(int trackIndex)
{
    if (trackIndex < 0 || static_cast<std::size_t>(trackIndex) >= tracks_.size()) return;
    // The track is emptied and its generation raised before End goes out, so a callback finds it
    // empty and can set a new animation that survives this call.
    TrackEntryPtr entry = std::move(tracks_[static_cast<std::size_t>(trackIndex)]);
    tracks_[static_cast<std::size_t>(trackIndex)].reset();
    ++generations_[static_cast<std::size_t>(trackIndex)];
    if (entry) EndEntry(entry);
}

// Queued entries dropped here raise no End of their own, whereas the entry itself raises it even
// if it was replaced before its first update. `ended_` keeps it to one time per entry. Callers
// hold the pointer in a local, which keeps the entry alive through the callbacks.
void AnimationState::EndEntry(const TrackEntryPtr& entry)
{
    entry->next_.reset();
    if (entry->ended_) return;
    entry->ended_ = true;
    entry->End.Emit(*entry);
    End.Emit(*entry);
}

// Answers whether the track still plays this entry and has not been set, cleared or handed over
// since `generation` was read.
bool AnimationState::Current(int trackIndex, const TrackEntry& entry, std::uint64_t generation) const
{
    const auto i = static_cast<std::size_t>(trackIndex);
    return i < tracks_.size() && tracks_[i].get() == &entry && generations_[i] == generation;
}

void AnimationState::Update(float deltaTime)
{
    // A negative, infinite or NaN step counts as 0, and a negative timeScale is brought to 0
    // below. A step of 0 still visits the tracks, so Start and events at time 0 can be raised by
    // it.
    const double delta = std::isfinite(deltaTime) && deltaTime > 0.0f ? static_cast<double>(deltaTime) * timeScale : 0.0;
    for (std::size_t i = 0; i < tracks_.size(); ++i) UpdateTrack(static_cast<int>(i), std::max(0.0, delta));
}

// Example: the entry is at 0.75, its follower has a delay of 1 and delta is 0.5. `to` is 1.25 and
// handoverAt 1, so the entry plays to 1, the remaining 0.25 becomes the new delta, and the next
// pass plays the follower from 0 to 0.25. The bound on passes ends an update in which callbacks
// keep queueing followers without delay; the time left over is then dropped.
void AnimationState::UpdateTrack(int trackIndex, double delta)
{
    const auto i = static_cast<std::size_t>(trackIndex);
    // Each pass plays the current entry up to the time its follower starts, then hands over.
    for (int handovers = 0; handovers <= kMaxLoopsPerUpdate; ++handovers) {
        // A copy of the shared pointer, because a callback may take the entry off the track while
        // it is still in use here.
        TrackEntryPtr entry = tracks_[i];
        if (!entry) return;
        const std::uint64_t generation = generations_[i];
        if (!entry->started_) {
            entry->started_ = true;
            entry->Start.Emit(*entry);
            if (!Current(trackIndex, *entry, generation)) return;
            Start.Emit(*entry);
            if (!Current(trackIndex, *entry, generation)) return;
        }
        const double to = entry->time_ + delta;
        TrackEntry* next = entry->next_.get();
        // A handover lies neither in the past nor before the entry's own start. With the entry at
        // 3 and a follower's delay of 1 it happens at 3, at once; an entry still waiting at -0.5
        // first reaches 0.
        const double handoverAt = next ? std::max(static_cast<double>(next->delay_), std::max(0.0, entry->time_)) : 0.0;
        if (!next || to < handoverAt) {
            Advance(trackIndex, *entry, to);
            return;
        }
        // Playing up to the handover raises the events due by then, including those exactly at
        // that time, before the entry ends.
        if (!Advance(trackIndex, *entry, handoverAt)) return;
        delta = to - handoverAt;
        // Read again from the entry, since callbacks ran in Advance. The follower keeps its own
        // `next_`, so the rest of the queue moves along with it.
        TrackEntryPtr follower = entry->next_;
        if (!follower) return;  // a callback dropped the queue
        entry->next_.reset();
        follower->time_ = 0.0;
        tracks_[i] = follower;
        ++generations_[i];
        EndEntry(entry);
    }
}

bool AnimationState::Advance(int trackIndex, TrackEntry& entry, double to)
{
    const std::uint64_t generation = generations_[static_cast<std::size_t>(trackIndex)];
    const double from = entry.time_;
    // Time never runs backwards, and an entry still below 0 is waiting and raises nothing in this
    // method.
    entry.time_ = std::max(from, to);
    if (entry.time_ < 0.0) return true;
    const SkeletonAnimationData& animation = *entry.animation_;
    const double duration = animation.duration;
    const auto& events = animation.events;

    // The entry's listeners come first; the state's listeners are skipped if one of them changed
    // the track.
    auto fireEvent = [&](const SkeletonEventData& e) {
        entry.Event.Emit(entry, e);
        if (!Current(trackIndex, entry, generation)) return false;
        Event.Emit(entry, e);
        return Current(trackIndex, entry, generation);
    };
    auto fireComplete = [&] {
        // Counted before the signals, so a callback reading CompletedLoops sees the loop that just
        // ended.
        ++entry.completed_;
        entry.Complete.Emit(entry);
        if (!Current(trackIndex, entry, generation)) return false;
        Complete.Emit(entry);
        return Current(trackIndex, entry, generation);
    };

    if (duration <= 0.0) {
        // A zero-length animation passes whole on each update it plays (once without a loop).
        if (!entry.loop_ && entry.completed_ > 0) return true;
        for (const auto& e : events)
            if (!fireEvent(e)) return false;
        return fireComplete();
    }
    // Each pass finishes at most one loop. With a duration of 2 and a looping entry going from 1.5
    // to 4.5, the first pass ends loop 0, the second ends loop 1, and the third raises the events
    // up to 0.5 of the loop with `pass_` 2 and returns.
    for (int loops = 0; loops < kMaxLoopsPerUpdate; ++loops) {
        if (!entry.loop_ && entry.completed_ > 0) return true;  // held at its end
        // Derived from the total time instead of being summed up loop by loop, so rounding errors
        // do not build up.
        const double local = entry.time_ - static_cast<double>(entry.pass_) * duration;
        // Capped at the duration, so events placed exactly at the end are raised before Complete,
        // and none from the next loop with them.
        const double reach = std::min(local, duration);
        while (entry.eventCursor_ < events.size() && events[entry.eventCursor_].time <= reach) {
            // The cursor moves on before the callbacks run, so this event is already behind it
            // when they do.
            const SkeletonEventData& e = events[entry.eventCursor_++];
            if (!fireEvent(e)) return false;
        }
        if (local < duration) return true;
        // The next loop is set up before Complete is raised. An entry that does not loop keeps its
        // pass and cursor, and the count raised by fireComplete holds it at its end from then on.
        if (entry.loop_) {
            ++entry.pass_;
            entry.eventCursor_ = 0;
        }
        if (!fireComplete()) return false;
    }
    // Too many loops for one update: carry on from the loop the time is in.
    entry.pass_ = static_cast<std::int64_t>(std::floor(entry.time_ / duration));
    // Only looping entries get here. With a duration of 0.25 and a first step of 300 s, 1000 loops
    // complete and `pass_` jumps to 1200; the 200 between raise nothing and are missing from
    // `completed_`. Events at or before the landing point are passed over silently.
    entry.eventCursor_ = 0;
    while (entry.eventCursor_ < events.size() &&
           events[entry.eventCursor_].time <= entry.time_ - static_cast<double>(entry.pass_) * duration)
        ++entry.eventCursor_;
    return true;
}

// --- components ---

void SkeletonComponent::Awake() { Build(false); }

void SkeletonComponent::Initialize(bool overwrite)
{
    if (IsValid() && !overwrite) return;
    Build(true);
}

void SkeletonComponent::Build(bool explicitCall)
{
    // Both are dropped first, so each early return below leaves the component with neither. The
    // old state's entries raise no End for this.
    state_.reset();
    skeleton_.reset();
    if (!skeletonDataAsset) {
        if (explicitCall) Debug::LogError("[" + ToString() + "] Initialize: no skeleton data asset is set", this);
        return;
    }
    // GetSkeletonData logs the reason itself, whether or not the call was explicit.
    if (!skeletonDataAsset->GetSkeletonData()) return;
    skeleton_ = std::make_shared<Skeleton>(skeletonDataAsset);
    if (!initialSkinName.empty() && !skeleton_->SetSkin(initialSkinName))
        Debug::LogWarning("[" + ToString() + "] Initialize: no skin '" + initialSkinName + "'; the default skin is used", this);
    state_ = std::make_shared<AnimationState>(skeletonDataAsset);
    // An unknown name only gives a warning and leaves the track empty. Start comes with the first
    // update, so listeners can connect after Initialize returns.
    if (!startingAnimation.empty()) state_->SetAnimation(0, startingAnimation, startingLoop);
}

void SkeletonComponent::Update()
{
    // The state is held for the update: a callback may initialize the component anew.
    if (std::shared_ptr<AnimationState> state = state_) state->Update(Time::DeltaTime());
    // Comes after the state's callbacks, so offsets they change show in this frame's world
    // positions. `skeleton_` is read afresh because a callback may have rebuilt or dropped it.
    if (skeleton_) skeleton_->UpdateWorldTransform();
}

Vector3 SceneSkeleton::BoneWorldPoint(const Bone& bone) const
{
    return GetTransform()->TransformPoint(Vector3(bone.WorldX(), bone.WorldY(), 0.0f));
}

Vector3 UiSkeleton::BoneWorldPoint(const Bone& bone, const Canvas* canvas) const
{
    if (!canvas) canvas = GetComponentInParent<Canvas>();
    // With 100 reference pixels per unit, a bone at x = 12 is placed at 1200 in the rectangle's
    // space before the transform is applied.
    const float unit = canvas ? canvas->referencePixelsPerUnit : 1.0f;
    return GetTransform()->TransformPoint(Vector3(bone.WorldX() * unit, bone.WorldY() * unit, 0.0f));
}

namespace {

// Looks the bone up by name on every call instead of keeping a pointer, which would dangle once
// the component builds a new skeleton.
template <class TSkeleton>
Bone* FindFollowed(const Handle<TSkeleton>& skeleton, const std::string& boneName)
{
    TSkeleton* s = skeleton.Get();
    Skeleton* posed = s ? s->GetSkeleton() : nullptr;
    return posed ? posed->FindBone(boneName) : nullptr;
}

} // namespace

bool BoneFollower::SetBone(std::string name)
{
    // The name is kept even when the answer is false, so the follower starts to follow as soon as
    // the skeleton has such a bone.
    boneName = std::move(name);
    return FollowedBone() != nullptr;
}

Bone* BoneFollower::FollowedBone() const { return FindFollowed(skeletonRenderer, boneName); }

void BoneFollower::LateUpdate()
{
    // A bone was found, so the handle has a live skeleton and can be used directly.
    if (Bone* bone = FollowedBone()) GetTransform()->SetPosition(skeletonRenderer->BoneWorldPoint(*bone));
}

bool UiBoneFollower::SetBone(std::string name)
{
    boneName = std::move(name);
    return FollowedBone() != nullptr;
}

Bone* UiBoneFollower::FollowedBone() const { return FindFollowed(skeletonGraphic, boneName); }

void UiBoneFollower::LateUpdate()
{
    // No canvas is passed, so BoneWorldPoint looks for the one above the skeleton each time, and a
    // change of canvas is picked up in the next LateUpdate.
    if (Bone* bone = FollowedBone()) GetTransform()->SetPosition(skeletonGraphic->BoneWorldPoint(*bone));
}

BRIM_ASSET(SkeletonDataAsset, "Engine")
BRIM_COMPONENT(SceneSkeleton, "Engine")
BRIM_COMPONENT(UiSkeleton, "Engine")
BRIM_COMPONENT(BoneFollower, "Engine")
BRIM_COMPONENT(UiBoneFollower, "Engine")

} // namespace Engine
