// Textures held in memory: pixels readable and writable by code, PNG and JPEG in and out.
//
// Pixel (0, 0) is the bottom-left corner, as the engine addresses textures; image files
// store the top row first, and LoadImage / EncodeTo* turn the rows over accordingly.
// Pixels are kept as RGBA bytes whatever the format; the format says what an encoder
// writes (RGB24 drops alpha) and what the game asked for. Nothing is uploaded anywhere:
// Apply only counts, so tests can see that the game applied its changes.
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Engine {

enum class TextureFormat { Alpha8 = 1, RGB24 = 3, RGBA32 = 4, ARGB32 = 5 };
enum class TextureWrapMode { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

class Texture2D : public ScriptableObject {
public:
    // An empty 0 x 0 texture (content and the type registry make these).
    Texture2D() = default;
    // Starts transparent black. A size below 1 is raised to 1.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipChain = true,
              bool linear = false);

    int Width() const { return width_; }
    int Height() const { return height_; }
    TextureFormat Format() const { return format_; }
    bool HasMipmaps() const { return mipChain_; }
    // 1 without mipmaps, else the levels down to 1 x 1.
    int MipmapCount() const;
    bool IsLinear() const { return linear_; }
    bool IsReadable() const { return readable_; }

    TextureWrapMode wrapMode = TextureWrapMode::Repeat;
    FilterMode filterMode = FilterMode::Bilinear;
    int anisoLevel = 1;
    HideFlags hideFlags = HideFlags::None;

    // Out-of-range coordinates follow the wrap mode (clamp, repeat or mirror).
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& color);
    Color32 GetPixel32(int x, int y) const;
    // Bilinear sample at normalised coordinates.
    Color GetPixelBilinear(float u, float v) const;
    // Row by row from the bottom; a block must lie inside the texture. A wrong count is
    // refused with an error logged.
    std::vector<Color> GetPixels() const;
    std::vector<Color> GetPixels(int x, int y, int blockWidth, int blockHeight) const;
    void SetPixels(const std::vector<Color>& colors);
    void SetPixels(int x, int y, int blockWidth, int blockHeight, const std::vector<Color>& colors);
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    void SetPixels32(const std::vector<Color32>& colors);
    // Every pixel the same colour.
    void Fill(const Color& color);

    // Changes the size (pixels become transparent black). False for a size below 1.
    bool Reinitialize(int width, int height);
    bool Reinitialize(int width, int height, TextureFormat format, bool mipChain);

    // "Uploads" the pixels: counts the call; makeNoLongerReadable turns pixel access off.
    void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);
    int ApplyCount() const { return applyCount_; }

    // Replaces size and pixels with a decoded PNG or JPEG (format RGBA32, or RGB24 for an
    // image without alpha). False, with the texture untouched, when the bytes are no image.
    bool LoadImage(std::span<const std::uint8_t> bytes, bool markNonReadable = false);
    // Empty when the texture has no pixels.
    std::vector<std::uint8_t> EncodeToPNG() const;
    // quality 1..100 (clamped).
    std::vector<std::uint8_t> EncodeToJPG(int quality = 75) const;

    // Content form: {"$type": "Texture2D", "width": 4, "height": 4, "format": 4,
    // "mipmaps": false, "color": [r, g, b, a], "wrapMode": 1, "filterMode": 1,
    // "anisoLevel": 1, "file": "Textures/Splash.png"} where "file" (a PNG or JPEG
    // relative to the content folder) takes the size from the image.
    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;

    static const std::shared_ptr<Texture2D>& WhiteTexture();
    static const std::shared_ptr<Texture2D>& BlackTexture();

private:
    bool CheckReadable(const char* operation) const;
    std::size_t IndexOf(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    TextureFormat format_ = TextureFormat::RGBA32;
    bool mipChain_ = true;
    bool linear_ = false;
    bool readable_ = true;
    int applyCount_ = 0;
    std::vector<Color32> pixels_;
};

} // namespace Engine
