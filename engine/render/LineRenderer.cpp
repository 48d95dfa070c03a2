#include "engine/render/LineRenderer.h"

#include "engine/content/Serialization.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/log/Debug.h"
#include "engine/render/internal/RenderSystems.h"

#include <algorithm>
#include <cmath>

namespace Engine {

BRIM_COMPONENT(LineRenderer, "Engine", .Base<Renderer>())
BRIM_COMPONENT(TrailRenderer, "Engine", .Base<Renderer>())

namespace {

// Needs at least one point. LineRenderer returns early when it has none, and TrailRenderer adds
// the object's position first.
Bounds Hull(const std::vector<Vector3>& points, float pad)
{
    // Starts at the first point, so the world origin is not drawn into the box.
    Bounds b(points.front(), Vector3::zero);
    for (const Vector3& p : points) b.Encapsulate(p);
    if (pad > 0.0f) b.Expand(pad);
    return b;
}

} // namespace

void SetGradientEnd(Gradient& gradient, bool atEnd, const Color& color)
{
    // These are working copies; the gradient changes only at SetKeys below.
    auto colors = gradient.ColorKeys();
    auto alphas = gradient.AlphaKeys();
    // Missing keys become opaque white at both ends, so there is always a first and a last key to
    // edit.
    if (colors.empty()) colors = {GradientColorKey(Color::white, 0.0f), GradientColorKey(Color::white, 1.0f)};
    if (alphas.empty()) alphas = {GradientAlphaKey(1.0f, 0.0f), GradientAlphaKey(1.0f, 1.0f)};
    // A single key colours the whole line: split it so the other end keeps its colour.
    if (colors.size() == 1) colors = {GradientColorKey(colors[0].color, 0.0f), GradientColorKey(colors[0].color, 1.0f)};
    if (alphas.size() == 1) alphas = {GradientAlphaKey(alphas[0].alpha, 0.0f), GradientAlphaKey(alphas[0].alpha, 1.0f)};
    // Takes the first or last key as the end, which relies on keys being in time order. A single
    // red key with its end set to blue becomes red at 0 and blue at 1.
    auto& c = atEnd ? colors.back() : colors.front();
    // Alpha lives in its own keys, so the colour key gets a fixed 1 and color.a goes to the alpha
    // key.
    c.color = Color(color.r, color.g, color.b, 1.0f);
    (atEnd ? alphas.back() : alphas.front()).alpha = color.a;
    gradient.SetKeys(std::move(colors), std::move(alphas));
}

// --- LineRenderer ---

void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<std::size_t>(std::max(0, count))); }

void LineRenderer::SetPosition(int index, const Vector3& position)
{
    // Setting a point never grows the list; SetPositionCount must make room first.
    if (index < 0 || index >= PositionCount()) {
        Debug::LogError("LineRenderer.SetPosition index out of bounds!", this);
        return;
    }
    positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const
{
    if (index < 0 || index >= PositionCount()) {
        Debug::LogError("LineRenderer.GetPosition index out of bounds!", this);
        return Vector3::zero;
    }
    return positions[static_cast<std::size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& points) { positions = points; }

Vector3 LineRenderer::GetWorldPosition(int index) const
{
    const Vector3 p = GetPosition(index);
    // For a refused index in local space, GetPosition's zero is transformed too, so the result is
    // the object's own position.
    return useWorldSpace ? p : GetTransform()->TransformPoint(p);
}

void LineRenderer::SetStartColor(const Color& color) { SetGradientEnd(colorGradient, false, color); }
void LineRenderer::SetEndColor(const Color& color) { SetGradientEnd(colorGradient, true, color); }

// Widths 1 to 0.5 with multiplier 2 give 0.75 * 2 = 1.5 at the middle.
float LineRenderer::WidthAt(float t) const { return Mathf::Lerp(startWidth, endWidth, t) * widthMultiplier; }

Bounds LineRenderer::LocalBounds() const
{
    if (positions.empty()) return localBounds;
    if (!useWorldSpace) return Hull(positions, std::max(startWidth, endWidth) * widthMultiplier);
    std::vector<Vector3> local;
    local.reserve(positions.size());
    // World points are brought into the object's space one by one, since the box must be in that
    // space.
    for (const Vector3& p : positions) local.push_back(GetTransform()->InverseTransformPoint(p));
    return Hull(local, 0.0f);
}

Bounds LineRenderer::WorldBounds() const
{
    if (positions.empty()) return Renderer::WorldBounds();
    const float pad = std::max(startWidth, endWidth) * widthMultiplier;
    if (useWorldSpace) return Hull(positions, pad);
    std::vector<Vector3> world;
    world.reserve(positions.size());
    // Points are transformed before the box is built; transforming a finished local box would give
    // a looser fit under rotation.
    for (const Vector3& p : positions) world.push_back(GetTransform()->TransformPoint(p));
    return Hull(world, pad);
}

// --- TrailRenderer ---

Vector3 TrailRenderer::GetPosition(int index) const
{
    if (index < 0 || index >= PositionCount()) {
        Debug::LogError("TrailRenderer.GetPosition index out of bounds!", this);
        return Vector3::zero;
    }
    return At(static_cast<std::size_t>(index)).position;
}

std::vector<Vector3> TrailRenderer::GetPositions() const
{
    std::vector<Vector3> out;
    out.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) out.push_back(At(i).position);
    return out;
}

void TrailRenderer::Straighten()
{
    if (head_ == 0) return;
    std::rotate(ring_.begin(), ring_.begin() + static_cast<std::ptrdiff_t>(head_), ring_.end());
    head_ = 0;
}

void TrailRenderer::Grow(std::size_t slots)
{
    if (ring_.size() >= slots) return;
    Straighten();
    ring_.resize(slots);
}

// Inline: every frame of a moving trail takes a point.
inline void TrailRenderer::Push(const Vector3& position, float born)
{
    if (count_ > 0 && !(born >= At(count_ - 1).born)) bornInOrder_ = false;
    if (count_ == ring_.size()) GrowForOneMore();
    std::size_t slot = head_ + count_;
    if (slot >= ring_.size()) slot -= ring_.size();
    ring_[slot] = {position, born};
    ++count_;
    last_ = position;
    hasLast_ = true;
}

// Kept out of the push: a trail grows a handful of times in its life and takes a point
// nearly every frame, which then needs none of the registers a reallocation does.
[[gnu::noinline]] void TrailRenderer::GrowForOneMore() { Grow(std::max<std::size_t>(8, ring_.size() * 2)); }

void TrailRenderer::AddPosition(const Vector3& position) { Push(position, Time::ScaledTime()); }

void TrailRenderer::SetStartColor(const Color& color) { SetGradientEnd(colorGradient, false, color); }
void TrailRenderer::SetEndColor(const Color& color) { SetGradientEnd(colorGradient, true, color); }

Bounds TrailRenderer::WorldBounds() const
{
    std::vector<Vector3> all = GetPositions();
    // Covers the stretch between the newest point and the object, and keeps the list non-empty for
    // Hull.
    all.push_back(GetTransform()->Position());
    return Hull(all, std::max(startWidth, endWidth) * widthMultiplier);
}

void TrailRenderer::OnEnable()
{
    ReserveForLifetime();
    Internal::Trails().Add(this);
}

namespace {
constinit float g_slowestTimeScale = 1.0f;
}

void TrailRenderer::SetSlowestTimeScale(float scale)
{
    // A clock stopped or nearly so would ask for room without end; the cap below holds anyway.
    if (std::isfinite(scale)) g_slowestTimeScale = std::clamp(scale, 0.01f, 1.0f);
}

void TrailRenderer::ReserveForLifetime()
{
    // At most one point a frame lives `time` scaled seconds: room for that many at the
    // slowest clock, taken when the trail is switched on (a pooled projectile's first
    // launch) rather than grown point by point in the frames it flies. A very long trail
    // grows past the cap as it needs.
    constexpr double MostReserved = 1024.0;
    const double delta = Runtime::Config().frameDelta > 0.0 ? Runtime::Config().frameDelta : 1.0 / 60.0;
    const double frame = delta * static_cast<double>(g_slowestTimeScale);
    const double lifetime = std::isfinite(time) && time > 0.0f ? static_cast<double>(time) : 0.0;
    const auto wanted = static_cast<std::size_t>(std::min(std::ceil(lifetime / frame) + 2.0, MostReserved));
    Grow(wanted);
}
void TrailRenderer::OnDisable() { Internal::Trails().Remove(this); }

void TrailRenderer::Advance(float now)
{
    const auto expired = [&](const Point& p) { return now - p.born > time; };
    if (bornInOrder_) {
        // Oldest first: the expired points are a prefix, found without testing the rest.
        // Walked in locals: the ring's slots cannot alias them, so nothing is stored back
        // until the walk ends.
        std::size_t head = head_;
        std::size_t count = count_;
        const Point* ring = ring_.data();
        const std::size_t slots = ring_.size();
        while (count > 0 && expired(ring[head])) {
            if (++head == slots) head = 0;
            --count;
        }
        head_ = count == 0 ? 0 : head;
        count_ = count;
    } else {
        // A clock that went back left points out of order: every one is tested.
        Straighten();
        const auto live = ring_.begin() + static_cast<std::ptrdiff_t>(count_);
        count_ = static_cast<std::size_t>(std::remove_if(ring_.begin(), live, expired) - ring_.begin());
        const auto kept = ring_.begin() + static_cast<std::ptrdiff_t>(count_);
        bornInOrder_ = std::adjacent_find(ring_.begin(), kept, [](const Point& a, const Point& b) {
                           return !(b.born >= a.born);
                       }) == kept;
    }
    if (!emitting) return;
    const Vector3 here = GetTransform()->Position();
    // A resting object leaves no trail: points come only from movement.
    if (!hasLast_ || (here - last_).Magnitude() >= minVertexDistance) Push(here, now);
}

} // namespace Engine
