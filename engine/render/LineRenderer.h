// Line and trail renderers: polylines with widths and a colour gradient.
//
// The gradient is the one colour store: StartColor/EndColor read its ends, and setting
// them rewrites its first or last keys, so the two ways of colouring a line agree.
#pragma once

#include "engine/math/Gradient.h"
#include "engine/render/Renderer.h"

#include <vector>

namespace Engine {

class LineRenderer : public Renderer {
public:
    // The points, the same list that Get/SetPosition reach.
    std::vector<Vector3> positions;
    // Points in world space, else in the object's local space.
    bool useWorldSpace = true;
    // Joins the last point to the first.
    bool loop = false;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    float widthMultiplier = 1.0f;
    Gradient colorGradient;

    BRIM_FIELDS_DERIVED(Renderer, positions, useWorldSpace, loop, startWidth, endWidth, widthMultiplier, colorGradient)

    int PositionCount() const { return static_cast<int>(positions.size()); }
    // New points start at the origin; a negative count is taken as 0.
    void SetPositionCount(int count);
    // Out-of-range indices are refused with an error logged (reads give zero).
    void SetPosition(int index, const Vector3& position);
    Vector3 GetPosition(int index) const;
    // Replaces every point (and the count).
    void SetPositions(const std::vector<Vector3>& points);
    const std::vector<Vector3>& GetPositions() const { return positions; }
    // A point in world space whatever useWorldSpace says.
    Vector3 GetWorldPosition(int index) const;

    Color StartColor() const { return colorGradient.Evaluate(0.0f); }
    Color EndColor() const { return colorGradient.Evaluate(1.0f); }
    void SetStartColor(const Color& color);
    void SetEndColor(const Color& color);
    // Colour and width along the line, t in 0..1.
    Color ColorAt(float t) const { return colorGradient.Evaluate(t); }
    float WidthAt(float t) const;

    // Covers the points (in the object's space); the unit box when there are none.
    Bounds LocalBounds() const override;
    Bounds WorldBounds() const override;
};

// A trail left behind a moving object. While emitting, the frame loop (after
// LateUpdate) adds the object's position as a new point when it moved at least
// minVertexDistance, and drops points older than `time` seconds (scaled time).
class TrailRenderer : public Renderer {
public:
    // Lifetime of a point in seconds.
    float time = 5.0f;
    float minVertexDistance = 0.1f;
    bool emitting = true;
    // Kept as data: the object is not destroyed here.
    bool autodestruct = false;
    float startWidth = 1.0f;
    float endWidth = 0.0f;
    float widthMultiplier = 1.0f;
    Gradient colorGradient;

    BRIM_FIELDS_DERIVED(Renderer, time, minVertexDistance, emitting, autodestruct, startWidth, endWidth,
                        widthMultiplier, colorGradient)

    // Removes every point; the next frame starts the trail afresh where the object is.
    void Clear()
    {
        head_ = count_ = 0;
        hasLast_ = false;
        bornInOrder_ = true;
    }
    int PositionCount() const { return static_cast<int>(count_); }
    // Oldest first, in world space.
    Vector3 GetPosition(int index) const;
    std::vector<Vector3> GetPositions() const;
    // Adds a point now (as the engine's AddPosition).
    void AddPosition(const Vector3& position);

    Color StartColor() const { return colorGradient.Evaluate(0.0f); }
    Color EndColor() const { return colorGradient.Evaluate(1.0f); }
    void SetStartColor(const Color& color);
    void SetEndColor(const Color& color);

    Bounds WorldBounds() const override;

    void OnEnable() override;
    void OnDisable() override;
    // One step of the trail (called by the frame loop).
    void Advance(float now);

    // The slowest the scaled clock runs in this program (1 unless told; what slows it tells
    // once). A point lives `time` of scaled seconds, so under a slowed clock it lasts more
    // frames and a trail holds more points: a trail switched on takes room for the
    // slowest clock, not for the one of that moment.
    static void SetSlowestTimeScale(float scale);

private:
    struct Point {
        Vector3 position;
        float born = 0.0f;
    };
    void ReserveForLifetime();
    void Push(const Vector3& position, float born);
    void GrowForOneMore();
    const Point& At(std::size_t index) const
    {
        std::size_t slot = head_ + index;
        if (slot >= ring_.size()) slot -= ring_.size();
        return ring_[slot];
    }
    // Puts the oldest point at slot 0, so that the live points are ring_[0, count_).
    void Straighten();
    void Grow(std::size_t slots);

    // The live points, oldest first, are count_ slots from head_ on, wrapping round: a
    // point expires and one is added each frame without moving the others (a flying
    // projectile's trail would otherwise shift all its points every frame).
    std::vector<Point> ring_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    // Whether no point is older than the one before it (the scaled clock only goes back
    // when it is reset), so that the expired ones are a prefix.
    bool bornInOrder_ = true;
    // Where the last point was added (points expire, the distance rule keeps counting).
    Vector3 last_;
    bool hasLast_ = false;
};

// Sets the colour and alpha at one end of a gradient (0 = start, 1 = end), keeping the rest.
void SetGradientEnd(Gradient& gradient, bool atEnd, const Color& color);

} // namespace Engine
