/*
 * Paints the current navigation state from above onto an RGBA canvas and saves it as a PNG.
 * WritePng reads the active mesh, the collider outlines and the agents, works out a frame and a
 * scale from them, then paints in layers: area fills, polygon edges, colliders, and last each
 * agent's path, disc and velocity. Canvas turns world X and Z into pixels and drops what falls
 * outside the image, so the code that uses it does no clipping of its own.
 */
#include "engine/nav/NavMeshDebug.h"

#include "engine/log/Debug.h"
#include "engine/math/Color.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/internal/NavWorld.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace Engine {

namespace {

using detail::ColliderOutline;

struct Rgba {
    std::uint8_t r, g, b, a;
};

constexpr Rgba kBackground{38, 40, 46, 255};
constexpr Rgba kEdge{20, 60, 30, 255};
constexpr Rgba kCollider{235, 235, 235, 255};
constexpr Rgba kTrigger{240, 200, 60, 255};
constexpr Rgba kAgent{70, 150, 255, 255};
constexpr Rgba kAgentOff{230, 70, 70, 255};
constexpr Rgba kVelocity{255, 255, 255, 255};
constexpr Rgba kPath{255, 140, 40, 255};

Rgba AreaColour(int area)
{
    switch (area) {
    case 0: return {90, 170, 90, 255};  // Walkable
    case 1: return {120, 60, 60, 255};  // Not Walkable (never baked; kept for completeness)
    case 2: return {90, 120, 210, 255}; // Jump
    default: {
        // Other areas: a stable colour per number.
        const std::uint32_t h = static_cast<std::uint32_t>(area) * 2654435761u;
        // Seven bits of the hash plus 80 keep each channel between 80 and 207, which fits a byte
        // and stays brighter than the background. Area 3 hashes to 0xDAA66D13 and gets (99, 189,
        // 118).
        return {static_cast<std::uint8_t>(80 + (h & 0x7f)), static_cast<std::uint8_t>(80 + ((h >> 8) & 0x7f)),
                static_cast<std::uint8_t>(80 + ((h >> 16) & 0x7f)), 255};
    }
    }
}

// World X right, world Z up.
class Canvas {
public:
    // The cast stands first so that the whole byte count is worked out in size_t.
    Canvas(int width, int height, float minX, float minZ, float scale)
        : width_(width), height_(height), minX_(minX), minZ_(minZ), scale_(scale),
          pixels_(static_cast<std::size_t>(width) * height * 4)
    {
        for (int i = 0; i < width * height; ++i) Put(i, kBackground);
    }

    float PX(float x) const { return (x - minX_) * scale_; }
    // Image rows run downwards, so Z is flipped: at scale 32 and height 64, two units above minZ
    // is row 0, and minZ itself is 64, just past the last row.
    float PY(float z) const { return static_cast<float>(height_) - (z - minZ_) * scale_; }

    void Plot(int x, int y, Rgba c)
    {
        // Tests both coordinates before they are joined into one index; an x past the right edge
        // would otherwise land in the next row.
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        Put(y * width_ + x, c);
    }

    // Tests the centre of each pixel in the triangle's bounding box against its three barycentric
    // weights. Dividing by the signed area makes the weights positive inside for either winding. A
    // pixel centre on an edge counts as inside, so neighbouring triangles leave no seam.
    void FillTriangle(const Vector3& a, const Vector3& b, const Vector3& c, Rgba colour)
    {
        const float ax = PX(a.x), ay = PY(a.z), bx = PX(b.x), by = PY(b.z), cx = PX(c.x), cy = PY(c.z);
        const float area = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        // A triangle that is flat or seen edge-on has no area to divide by.
        if (std::fabs(area) < 1e-6f) return;
        // The box is cut to the image, so a triangle wholly outside gives an empty range, with x0
        // above x1 or y0 above y1, and the loops don't run.
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({ax, bx, cx}))));
        const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max({ax, bx, cx}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({ay, by, cy}))));
        const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max({ay, by, cy}))));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                const float w0 = ((bx - px) * (cy - py) - (by - py) * (cx - px)) / area;
                const float w1 = ((cx - px) * (ay - py) - (cy - py) * (ax - px)) / area;
                const float w2 = 1.0f - w0 - w1;
                if (w0 >= 0 && w1 >= 0 && w2 >= 0) Plot(x, y, colour);
            }
        }
    }

    void Line(const Vector3& a, const Vector3& b, Rgba colour)
    {
        float x0 = PX(a.x), y0 = PY(a.z);
        const float x1 = PX(b.x), y1 = PY(b.z);
        // One step per pixel along the longer direction: 10 pixels across and 4 down gives 10
        // steps of (1, 0.4). The lower bound of 1 keeps a zero-length line from dividing by zero
        // and still marks its pixel; the upper one bounds the loop.
        const float steps = std::min(1e5f, std::max({std::fabs(x1 - x0), std::fabs(y1 - y0), 1.0f}));
        const float dx = (x1 - x0) / steps, dy = (y1 - y0) / steps;
        for (int i = 0; i <= static_cast<int>(steps); ++i, x0 += dx, y0 += dy)
            Plot(static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), colour);
    }

    void Circle(const Vector3& centre, float radius, Rgba colour, bool filled)
    {
        // At least one pixel, so that a small agent or collider still shows when the scale is low.
        const float cx = PX(centre.x), cy = PY(centre.z), r = std::max(1.0f, radius * scale_);
        const int x0 = static_cast<int>(std::floor(cx - r - 1)), x1 = static_cast<int>(std::ceil(cx + r + 1));
        const int y0 = static_cast<int>(std::floor(cy - r - 1)), y1 = static_cast<int>(std::ceil(cy + r + 1));
        for (int y = std::max(0, y0); y <= std::min(height_ - 1, y1); ++y) {
            for (int x = std::max(0, x0); x <= std::min(width_ - 1, x1); ++x) {
                const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                // An outline takes the pixels within 0.6 of the radius on either side, a band 1.2
                // pixels wide, enough to close the ring without gaps.
                if (filled ? d <= r : std::fabs(d - r) <= 0.6f) Plot(x, y, colour);
            }
        }
    }

    bool Write(const std::string& path) const
    {
        // Four channels a pixel and a stride of width * 4 bytes, as the rows are stored without
        // padding. The library returns zero on failure.
        return stbi_write_png(path.c_str(), width_, height_, 4, pixels_.data(), width_ * 4) != 0;
    }

private:
    void Put(int index, Rgba c)
    {
        std::uint8_t* p = &pixels_[static_cast<std::size_t>(index) * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }

    int width_, height_;
    float minX_, minZ_, scale_;
    std::vector<std::uint8_t> pixels_;
};

// Calls visit with each ground polygon and its corners in world space. The corners live in a local
// array that the next polygon overwrites, so a visitor must not keep the pointer. data.mesh has to
// be set; it is dereferenced without a test.
template <class F>
void ForEachPolygon(const detail::NavMeshData& data, F&& visit)
{
    const dtNavMesh& mesh = *data.mesh;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        // A mesh has a fixed number of tile slots, and one without a header holds no tile.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Leaves out off-mesh connections, which are links between two points and have no
            // surface to fill.
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            Vector3 corners[DT_VERTS_PER_POLYGON];
            for (int v = 0; v < poly.vertCount; ++v) corners[v] = detail::ToVector(&tile->verts[poly.verts[v] * 3]);
            visit(poly, corners, static_cast<int>(poly.vertCount));
        }
    }
}

void DrawOutline(Canvas& canvas, const ColliderOutline& o)
{
    const Rgba colour = o.trigger ? kTrigger : kCollider;
    // The loop relies on corner numbers whose bits name the side on each axis, so corners that
    // differ in one bit share an edge. Skipping bits already set draws each edge once: corner 0
    // joins 1, 2 and 4, corner 3 joins only 7.
    if (o.kind == ColliderOutline::Kind::Box) {
        // The twelve edges seen from above give the box's ground outline.
        for (int i = 0; i < 8; ++i)
            for (int bit : {1, 2, 4})
                if (!(i & bit)) canvas.Line(o.corners[i], o.corners[i | bit], colour);
        return;
    }
    canvas.Circle(o.a, o.radius, colour, false);
    if (o.kind == ColliderOutline::Kind::Capsule) {
        canvas.Circle(o.b, o.radius, colour, false);
        const Vector3 along(o.b.x - o.a.x, 0.0f, o.b.z - o.a.z);
        // An upright capsule has both circles in the same place and no direction on the ground to
        // build sides from.
        if (along.SqrMagnitude() > 1e-8f) {
            // Perpendicular to the capsule's ground direction and one radius long: along (3, 0, 4)
            // with radius 1 gives (-0.8, 0, 0.6). The two lines touch both circles at that offset.
            const Vector3 side = Vector3(-along.z, 0.0f, along.x).Normalized() * o.radius;
            canvas.Line(o.a + side, o.b + side, colour);
            canvas.Line(o.a - side, o.b - side, colour);
        }
    }
}

} // namespace

bool NavMeshDebug::WritePng(const std::string& path, const NavMeshDebugOptions& options)
{
    auto& world = detail::NavWorld::Get();
    const detail::NavMeshData* data = world.ActiveData();
    const std::vector<ColliderOutline> outlines =
        options.drawColliders ? detail::CollectColliderOutlines() : std::vector<ColliderOutline>{};

    // Frame: the region asked for, else everything that will be drawn.
    Bounds frame;
    bool framed = false;
    // The first point replaces the frame instead of growing it; otherwise the default bounds would
    // pull their own position into the picture. The height is given as zero because only X and Z
    // are drawn.
    auto include = [&](const Vector3& p, float r) {
        const Bounds b(p, Vector3(2 * r, 0, 2 * r));
        if (!framed) frame = b;
        else frame.Encapsulate(b);
        framed = true;
    };
    // A given region is used exactly, without the margin, and content outside it is cut off.
    if (options.region) {
        frame = *options.region;
        framed = true;
    } else {
        if (data && options.drawMesh) {
            include(data->bounds.Min(), 0);
            include(data->bounds.Max(), 0);
        }
        for (const ColliderOutline& o : outlines) {
            if (o.kind == ColliderOutline::Kind::Box)
                for (const Vector3& c : o.corners) include(c, 0);
            else {
                include(o.a, o.radius);
                include(o.b, o.radius);
            }
        }
        if (options.drawAgents)
            for (const NavMeshAgent* agent : world.Agents()) include(agent->NextPosition(), agent->radius);
        if (framed) frame.Expand(std::max(0.0f, options.margin) * 2.0f);
    }
    // With nothing to show, a square of 2 by 2 units round the origin is used, so an image is
    // still written.
    if (!framed) frame = Bounds(Vector3::zero, Vector3(2, 0, 2));

    // The lower bound keeps a frame without width or depth, such as one fixed to a single point,
    // from causing a division by zero below.
    const float spanX = std::max(frame.Size().x, 0.01f), spanZ = std::max(frame.Size().z, 0.01f);
    float scale = std::isfinite(options.pixelsPerUnit) && options.pixelsPerUnit > 0 ? options.pixelsPerUnit : 32.0f;
    const float limit = static_cast<float>(std::clamp(options.maxImageSize, 16, 16384));
    // Both axes share one scale, so shapes keep their proportions. A frame of 200 by 50 units at
    // 32 would need 6400 pixels; with a limit of 4096 the scale drops to 20.48 and the image is
    // about 4096 by 1024.
    scale = std::min(scale, limit / std::max(spanX, spanZ));
    const int width = std::max(1, static_cast<int>(std::ceil(spanX * scale)));
    const int height = std::max(1, static_cast<int>(std::ceil(spanZ * scale)));
    Canvas canvas(width, height, frame.Min().x, frame.Min().z, scale);

    if (data && options.drawMesh) {
        // Navigation polygons are convex, so a fan from corner 0 covers them: five corners give
        // three triangles.
        ForEachPolygon(*data, [&](const dtPoly& poly, const Vector3* corners, int count) {
            for (int i = 2; i < count; ++i)
                canvas.FillTriangle(corners[0], corners[i - 1], corners[i], AreaColour(poly.getArea()));
        });
        // A second pass over the mesh, because fills drawn later would cover the edges of polygons
        // drawn before them.
        if (options.drawPolygonEdges) {
            ForEachPolygon(*data, [&](const dtPoly&, const Vector3* corners, int count) {
                for (int i = 0; i < count; ++i) canvas.Line(corners[i], corners[(i + 1) % count], kEdge);
            });
        }
    }
    for (const ColliderOutline& o : outlines) DrawOutline(canvas, o);
    if (options.drawAgents) {
        for (const NavMeshAgent* agent : world.Agents()) {
            const Vector3 at = agent->NextPosition();
            if (options.drawPaths) {
                const NavMeshPath path = agent->Path();
                // Starts at the agent, so the first segment joins it to the first corner of its
                // path.
                Vector3 previous = at;
                for (const Vector3& corner : path.corners) {
                    canvas.Line(previous, corner, kPath);
                    previous = corner;
                }
            }
            // Comes after the path so that the disc stays visible on top of it; the colour tells
            // whether the agent is on the mesh.
            canvas.Circle(at, agent->radius, agent->IsOnNavMesh() ? kAgent : kAgentOff, true);
            canvas.Line(at, at + agent->Velocity() * 0.5f, kVelocity);
        }
    }
    if (!canvas.Write(path)) {
        Debug::LogWarningFormat("NavMeshDebug: could not write '{0}'", path);
        return false;
    }
    return true;
}

} // namespace Engine
