/*
 * Stores a texture as one row-major array of RGBA bytes and offers single-pixel, block,
 * whole-image, file and JSON access to it. Single-pixel access goes through IndexOf, which applies
 * the wrap mode, while block access refuses coordinates outside the texture. Most pixel operations
 * first ask CheckReadable, whose flag Apply can turn off and Reinitialize or a successful
 * LoadImage can turn on again. Width, height and the array length must change together, because
 * the index arithmetic relies on width_ * height_ entries.
 */
#include "engine/render/Texture2D.h"

#include "engine/content/Serialization.h"
#include "engine/io/AppPaths.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/log/Debug.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace Engine {

BRIM_ASSET(Texture2D, "Engine")

namespace {

// Maps a coordinate on one axis to an index in 0..size-1, or to 0 when the size is 0.
int Wrap(int v, int size, TextureWrapMode mode)
{
    if (size <= 0) return 0;
    switch (mode) {
    case TextureWrapMode::Repeat: {
        int m = v % size;
        // The remainder keeps the sign of v in C++: with size 4, -1 gives -1 and becomes 3.
        return m < 0 ? m + size : m;
    }
    case TextureWrapMode::Mirror: {
        // One period is the row followed by its mirror image. With size 4, 4 maps to 3, 5 to 2,
        // and -1 becomes 7 and then 0.
        const int period = size * 2;
        int m = v % period;
        if (m < 0) m += period;
        return m < size ? m : period - 1 - m;
    }
    case TextureWrapMode::MirrorOnce: {
        // Mirrors once about zero, so -1 maps to 0 and -2 to 1; anything further out stays on the
        // last pixel.
        int m = v < 0 ? -v - 1 : v;
        return std::min(m, size - 1);
    }
    case TextureWrapMode::Clamp:
    default:
        return std::clamp(v, 0, size - 1);
    }
}

// Write callback for the stb encoders. They may deliver a file in several pieces, so each call
// appends to the vector passed as the context.
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Image files keep the top row first; textures the bottom row.
std::vector<std::uint8_t> RowsTopFirst(const std::vector<Color32>& pixels, int width, int height, int channels)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * channels);
    for (int y = 0; y < height; ++y) {
        // Output row 0 comes from texture row height - 1, which is the top one.
        const Color32* src = pixels.data() + static_cast<std::size_t>(height - 1 - y) * width;
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * width * channels;
        for (int x = 0; x < width; ++x) {
            dst[x * channels + 0] = src[x].r;
            dst[x * channels + 1] = src[x].g;
            dst[x * channels + 2] = src[x].b;
            if (channels == 4) dst[x * channels + 3] = src[x].a;
        }
    }
    return out;
}

} // namespace

// The members are initialised in declaration order, so pixels_ is sized from the already raised
// width_ and height_, not from the raw arguments.
Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : width_(std::max(1, width)),
      height_(std::max(1, height)),
      format_(format),
      mipChain_(mipChain),
      linear_(linear),
      pixels_(static_cast<std::size_t>(width_) * height_)
{
}

int Texture2D::MipmapCount() const
{
    if (!mipChain_) return 1;
    int levels = 1;
    // Follows the longer side: 8 x 2 goes 8, 4, 2, 1 and gives 4 levels, and 5 goes 5, 2, 1 and
    // gives 3.
    for (int size = std::max(width_, height_); size > 1; size /= 2) ++levels;
    return levels;
}

// Logs an error naming the refused operation, so callers only have to return their empty result.
bool Texture2D::CheckReadable(const char* operation) const
{
    if (readable_) return true;
    Debug::LogError(std::string("Texture '") + Name() + "' is not readable: " + operation +
                    " needs the pixels kept in memory.");
    return false;
}

// Needs a texture with pixels: for an empty one Wrap yields 0, and index 0 would not exist.
// Callers test pixels_.empty() first.
std::size_t Texture2D::IndexOf(int x, int y) const
{
    return static_cast<std::size_t>(Wrap(y, height_, wrapMode)) * width_ + Wrap(x, width_, wrapMode);
}

Color32 Texture2D::GetPixel32(int x, int y) const
{
    // The empty test comes first, so a 0 x 0 texture returns a default colour without logging an
    // error.
    if (pixels_.empty() || !CheckReadable("GetPixel")) return {};
    return pixels_[IndexOf(x, y)];
}

Color Texture2D::GetPixel(int x, int y) const { return Color(GetPixel32(x, y)); }

void Texture2D::SetPixel(int x, int y, const Color& color)
{
    if (pixels_.empty() || !CheckReadable("SetPixel")) return;
    pixels_[IndexOf(x, y)] = Color32(color);
}

Color Texture2D::GetPixelBilinear(float u, float v) const
{
    if (pixels_.empty() || !CheckReadable("GetPixelBilinear")) return {};
    // Pixel centres lie at half positions, hence the 0.5. With width 4, u = 0.5 gives 1.5, an even
    // blend of columns 1 and 2.
    const float fx = u * static_cast<float>(width_) - 0.5f;
    const float fy = v * static_cast<float>(height_) - 0.5f;
    // Floor rather than a plain cast keeps the weights in 0..1 left of the first centre: -0.5
    // gives column -1 and weight 0.5, and the wrap mode then decides which pixel column -1 is.
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
    const Color c00 = GetPixel(x0, y0), c10 = GetPixel(x0 + 1, y0);
    const Color c01 = GetPixel(x0, y0 + 1), c11 = GetPixel(x0 + 1, y0 + 1);
    return Color::LerpUnclamped(Color::LerpUnclamped(c00, c10, tx), Color::LerpUnclamped(c01, c11, tx), ty);
}

std::vector<Color> Texture2D::GetPixels() const { return GetPixels(0, 0, width_, height_); }

std::vector<Color> Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight) const
{
    if (!CheckReadable("GetPixels")) return {};
    // A block with a zero side passes this test and returns an empty list.
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width_ || y + blockHeight > height_) {
        Debug::LogError("Texture2D::GetPixels: the block lies outside the texture");
        return {};
    }
    std::vector<Color> out;
    out.reserve(static_cast<std::size_t>(blockWidth) * blockHeight);
    for (int row = y; row < y + blockHeight; ++row)
        for (int col = x; col < x + blockWidth; ++col)
            out.emplace_back(pixels_[static_cast<std::size_t>(row) * width_ + col]);
    return out;
}

void Texture2D::SetPixels(const std::vector<Color>& colors) { SetPixels(0, 0, width_, height_, colors); }

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors)
{
    if (!CheckReadable("SetPixels")) return;
    if (x < 0 || y < 0 || blockWidth < 0 || blockHeight < 0 || x + blockWidth > width_ || y + blockHeight > height_) {
        Debug::LogError("Texture2D::SetPixels: the block lies outside the texture");
        return;
    }
    // Every check comes before the first write, so a refused call leaves the pixels unchanged.
    if (colors.size() != static_cast<std::size_t>(blockWidth) * blockHeight) {
        Debug::LogError("Texture2D::SetPixels: the number of colours (" + std::to_string(colors.size()) +
                        ") does not match the block (" + std::to_string(blockWidth * blockHeight) + ")");
        return;
    }
    std::size_t i = 0;
    for (int row = y; row < y + blockHeight; ++row)
        for (int col = x; col < x + blockWidth; ++col)
            pixels_[static_cast<std::size_t>(row) * width_ + col] = Color32(colors[i++]);
}

void Texture2D::SetPixels32(const std::vector<Color32>& colors)
{
    if (!CheckReadable("SetPixels32")) return;
    // A whole-array copy must keep the length, or width_ and height_ would no longer describe the
    // pixels.
    if (colors.size() != pixels_.size()) {
        Debug::LogError("Texture2D::SetPixels32: the number of colours (" + std::to_string(colors.size()) +
                        ") does not match the texture (" + std::to_string(pixels_.size()) + ")");
        return;
    }
    pixels_ = colors;
}

void Texture2D::Fill(const Color& color)
{
    if (!CheckReadable("Fill")) return;
    std::fill(pixels_.begin(), pixels_.end(), Color32(color));
}

bool Texture2D::Reinitialize(int width, int height) { return Reinitialize(width, height, format_, mipChain_); }

bool Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain)
{
    // Refused before anything is assigned, so the old size and pixels survive.
    if (width < 1 || height < 1) return false;
    width_ = width;
    height_ = height;
    format_ = format;
    mipChain_ = mipChain;
    // The new pixels are in memory, so access comes back even after Apply had turned it off. The
    // apply count and the sampling settings carry over.
    readable_ = true;
    pixels_.assign(static_cast<std::size_t>(width) * height, Color32());
    return true;
}

void Texture2D::Apply(bool /*updateMipmaps*/, bool makeNoLongerReadable)
{
    ++applyCount_;
    // Only the flag changes; the pixel array is kept. Passing false later does not turn access
    // back on.
    if (makeNoLongerReadable) readable_ = false;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable)
{
    if (bytes.empty()) return false;
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb return four bytes per pixel whatever the file holds, while `channels`
    // still reports the file's own count.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    // No member has been written yet, which is what leaves the texture intact on failure.
    if (!data) return false;
    width_ = w;
    height_ = h;
    // Two channels mean grey with alpha, so that case counts as having alpha too.
    format_ = (channels == 4 || channels == 2) ? TextureFormat::RGBA32 : TextureFormat::RGB24;
    pixels_.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const stbi_uc* src = data + static_cast<std::size_t>(h - 1 - y) * w * 4;
        Color32* dst = pixels_.data() + static_cast<std::size_t>(y) * w;
        for (int x = 0; x < w; ++x) dst[x] = Color32(src[x * 4], src[x * 4 + 1], src[x * 4 + 2], src[x * 4 + 3]);
    }
    // The buffer belongs to stb and must be released once its rows are copied.
    stbi_image_free(data);
    readable_ = !markNonReadable;
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const
{
    std::vector<std::uint8_t> out;
    if (pixels_.empty() || !CheckReadable("EncodeToPNG")) return out;
    // Only RGB24 drops alpha; the other formats are written with all four channels.
    const int channels = format_ == TextureFormat::RGB24 ? 3 : 4;
    const auto rows = RowsTopFirst(pixels_, width_, height_, channels);
    // A failed encode may already have appended bytes, so the result is cleared to make empty mean
    // failure.
    if (!stbi_write_png_to_func(AppendBytes, &out, width_, height_, channels, rows.data(), width_ * channels))
        out.clear();
    return out;
}

std::vector<std::uint8_t> Texture2D::EncodeToJPG(int quality) const
{
    std::vector<std::uint8_t> out;
    if (pixels_.empty() || !CheckReadable("EncodeToJPG")) return out;
    // JPEG has no alpha channel, so three channels are written whatever the format.
    const auto rows = RowsTopFirst(pixels_, width_, height_, 3);
    if (!stbi_write_jpg_to_func(AppendBytes, &out, width_, height_, 3, rows.data(), std::clamp(quality, 1, 100)))
        out.clear();
    return out;
}

void Texture2D::ReadJson(const Json::Value& value, Json::ReadContext& ctx)
{
    if (!value.is_object()) {
        ctx.Error("a texture should be an object");
        return;
    }
    // A member missing from the JSON leaves its field at the current value.
    auto read = [&](const char* member, auto& field) {
        if (auto it = value.find(member); it != value.end()) Json::Read(*it, field, ctx);
    };
    // Size, format and mipmaps are read into locals because they must change along with the pixel
    // array. The sampling settings are written straight to the members and stay changed even if a
    // later step fails.
    int width = width_, height = height_;
    TextureFormat format = format_;
    bool mipmaps = mipChain_;
    read("width", width);
    read("height", height);
    read("format", format);
    read("mipmaps", mipmaps);
    read("wrapMode", wrapMode);
    read("filterMode", filterMode);
    read("anisoLevel", anisoLevel);
    // A file takes precedence: the width, height, format and colour in the JSON are then not used.
    if (auto it = value.find("file"); it != value.end()) {
        if (!it->is_string()) {
            ctx.Error("'file' should be a path below the content folder");
            return;
        }
        const std::string file = Path::Combine(AppPaths::ContentPath(), it->get<std::string>());
        auto bytes = File::TryReadAllBytes(file);
        if (!bytes || !LoadImage(*bytes)) {
            ctx.Error("the image '" + it->get<std::string>() + "' is missing or is not a PNG or JPEG");
            return;
        }
        // LoadImage does not touch the mipmap setting, so it is applied here, and only after a
        // successful load.
        mipChain_ = mipmaps;
        return;
    }
    if (width < 1 || height < 1) {
        ctx.Error("a texture needs a width and a height of at least 1 (or a \"file\")");
        return;
    }
    // Clears every pixel, so the colour fill has to come after it.
    Reinitialize(width, height, format, mipmaps);
    if (auto it = value.find("color"); it != value.end()) {
        Color fill;
        Json::Read(*it, fill, ctx);
        Fill(fill);
    }
}

void Texture2D::WriteJson(Json::Value& value, Json::WriteContext&) const
{
    // Writes the settings only; the pixels, the file path and the fill colour are not part of the
    // output.
    value = Json::Value::object();
    value["width"] = width_;
    value["height"] = height_;
    value["format"] = static_cast<int>(format_);
    value["mipmaps"] = mipChain_;
    value["wrapMode"] = static_cast<int>(wrapMode);
    value["filterMode"] = static_cast<int>(filterMode);
    value["anisoLevel"] = anisoLevel;
}

const std::shared_ptr<Texture2D>& Texture2D::WhiteTexture()
{
    // Built on the first call and shared from then on, so writing to its pixels changes it for
    // every user.
    static const std::shared_ptr<Texture2D> texture = [] {
        auto t = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, false);
        t->Fill(Color::white);
        t->SetName("white");
        return t;
    }();
    return texture;
}

const std::shared_ptr<Texture2D>& Texture2D::BlackTexture()
{
    // Shared in the same way as the white texture.
    static const std::shared_ptr<Texture2D> texture = [] {
        auto t = std::make_shared<Texture2D>(4, 4, TextureFormat::RGBA32, false);
        t->Fill(Color::black);
        t->SetName("black");
        return t;
    }();
    return texture;
}

} // namespace Engine
