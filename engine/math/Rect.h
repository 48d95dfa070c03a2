// Rect: axis-aligned 2D rectangle given by its corner (x, y) and size (UI layout, screen areas).
//
// Contains includes the min edges and excludes the max edges (xMin <= x < xMax), Overlaps is
// strict on both sides, and == is exact, all as in the engine. Width and height may be
// negative; the allowInverse overloads treat such a rect as its normalised form.
#pragma once

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

#include <string>

namespace Engine {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) : x(x_), y(y_), width(width_), height(height_) {}
    constexpr Rect(const Vector2& position, const Vector2& size) : x(position.x), y(position.y), width(size.x), height(size.y) {}

    static const Rect zero;

    static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax)
    {
        return {xmin, ymin, xmax - xmin, ymax - ymin};
    }

    void Set(float newX, float newY, float newWidth, float newHeight)
    {
        x = newX; y = newY; width = newWidth; height = newHeight;
    }

    constexpr float XMin() const { return x; }
    constexpr float YMin() const { return y; }
    constexpr float XMax() const { return x + width; }
    constexpr float YMax() const { return y + height; }
    // Moving a min edge keeps the opposite edge where it is.
    void SetXMin(float value) { float oldMax = XMax(); x = value; width = oldMax - x; }
    void SetYMin(float value) { float oldMax = YMax(); y = value; height = oldMax - y; }
    void SetXMax(float value) { width = value - x; }
    void SetYMax(float value) { height = value - y; }

    constexpr Vector2 Position() const { return {x, y}; }
    void SetPosition(const Vector2& value) { x = value.x; y = value.y; }
    constexpr Vector2 Size() const { return {width, height}; }
    void SetSize(const Vector2& value) { width = value.x; height = value.y; }
    constexpr Vector2 Center() const { return {x + width / 2.0f, y + height / 2.0f}; }
    // Moves the rect so its centre is value; the size stays.
    void SetCenter(const Vector2& value) { x = value.x - width / 2.0f; y = value.y - height / 2.0f; }
    constexpr Vector2 Min() const { return {XMin(), YMin()}; }
    void SetMin(const Vector2& value) { SetXMin(value.x); SetYMin(value.y); }
    constexpr Vector2 Max() const { return {XMax(), YMax()}; }
    void SetMax(const Vector2& value) { SetXMax(value.x); SetYMax(value.y); }

    constexpr bool Contains(const Vector2& point) const
    {
        return point.x >= XMin() && point.x < XMax() && point.y >= YMin() && point.y < YMax();
    }
    // Uses x and y only.
    constexpr bool Contains(const Vector3& point) const { return Contains(Vector2(point.x, point.y)); }
    constexpr bool Contains(const Vector3& point, bool allowInverse) const
    {
        if (!allowInverse) return Contains(point);
        const Rect n = Normalised(*this);
        return n.Contains(point);
    }

    constexpr bool Overlaps(const Rect& other) const
    {
        return other.XMax() > XMin() && other.XMin() < XMax() && other.YMax() > YMin() && other.YMin() < YMax();
    }
    constexpr bool Overlaps(const Rect& other, bool allowInverse) const
    {
        if (!allowInverse) return Overlaps(other);
        return Normalised(*this).Overlaps(Normalised(other));
    }

    // Point for normalised coordinates (0..1 across the rect, clamped) and back.
    static constexpr Vector2 NormalizedToPoint(const Rect& rect, const Vector2& normalized)
    {
        return {Mathf::Lerp(rect.x, rect.XMax(), normalized.x), Mathf::Lerp(rect.y, rect.YMax(), normalized.y)};
    }
    static constexpr Vector2 PointToNormalized(const Rect& rect, const Vector2& point)
    {
        return {Mathf::InverseLerp(rect.x, rect.XMax(), point.x), Mathf::InverseLerp(rect.y, rect.YMax(), point.y)};
    }

    // "(x:0.00, y:0.00, width:1.00, height:1.00)".
    std::string ToString() const;

    friend constexpr bool operator==(const Rect& a, const Rect& b) = default;

private:
    static constexpr Rect Normalised(const Rect& r)
    {
        Rect n = r;
        if (n.width < 0.0f) { n.x += n.width; n.width = -n.width; }
        if (n.height < 0.0f) { n.y += n.height; n.height = -n.height; }
        return n;
    }
};

inline constexpr Rect Rect::zero{0.0f, 0.0f, 0.0f, 0.0f};

} // namespace Engine
