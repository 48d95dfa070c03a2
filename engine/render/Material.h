// Materials and shader property ids: what a renderer would draw with, kept as data.
//
// A property is a name ("_Color", "_MainTex") or the id Shader::PropertyToID gives for it;
// the two are interchangeable everywhere. Ids are stable for the life of the process and
// never 0 for a non-empty name. There are no real shaders: Shader::Find makes a named
// shader on demand, and a material has exactly the properties that were set on it (plus
// its main colour "_Color", which every material has).
//
// Content form of a material:
//   {"$type": "Material", "shader": "Standard", "color": [1, 1, 1, 1],
//    "colors": {"_EmissionColor": [0, 0, 0, 1]}, "floats": {"_Glossiness": 0.5},
//    "vectors": {"_Tiling": [1, 1, 0, 0]}, "textures": {"_MainTex": {"$ref": "Textures/Rock"}},
//    "renderQueue": 2000}
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture2D.h"

#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class Shader final : public Object {
public:
    explicit Shader(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    std::string ToString() const override { return name_; }

    // One shader object per name; an empty name gives nullptr.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // The id of a property name (thread-safe).
    static int PropertyToID(std::string_view name);
    // The name an id was made for, or empty.
    static std::string IDToPropertyName(int id);

private:
    std::string name_;
};

// Named values, the common part of materials and property blocks.
class ShaderProperties {
public:
    void SetColor(int id, const Color& value) { colors_[id] = value; }
    void SetFloat(int id, float value) { floats_[id] = value; }
    void SetInt(int id, int value) { floats_[id] = static_cast<float>(value); }
    void SetVector(int id, const Vector4& value) { vectors_[id] = value; }
    void SetTexture(int id, std::shared_ptr<Texture2D> value) { textures_[id] = std::move(value); }

    std::optional<Color> FindColor(int id) const;
    std::optional<float> FindFloat(int id) const;
    std::optional<Vector4> FindVector(int id) const;
    // Null when absent.
    std::shared_ptr<Texture2D> FindTexture(int id) const;
    bool Has(int id) const;
    bool Empty() const { return colors_.empty() && floats_.empty() && vectors_.empty() && textures_.empty(); }
    void Clear();

    const std::map<int, Color>& Colors() const { return colors_; }
    const std::map<int, float>& Floats() const { return floats_; }
    const std::map<int, Vector4>& Vectors() const { return vectors_; }
    const std::map<int, std::shared_ptr<Texture2D>>& Textures() const { return textures_; }

private:
    std::map<int, Color> colors_;
    std::map<int, float> floats_;
    std::map<int, Vector4> vectors_;
    std::map<int, std::shared_ptr<Texture2D>> textures_;
};

class Material : public ScriptableObject {
public:
    Material();
    explicit Material(std::shared_ptr<Shader> shader);
    // A copy of another material's shader and properties (named like it).
    explicit Material(const Material& source);
    Material& operator=(const Material&) = delete;

    std::shared_ptr<Shader> shader;
    // The main colour; the same value as the property "_Color".
    Color color = Color::white;
    int renderQueue = -1;

    // Absent colours read as clear black, floats as 0, vectors as zero, textures as null,
    // with no message (the engine logs nothing either for most of them).
    void SetColor(std::string_view name, const Color& value) { SetColor(Shader::PropertyToID(name), value); }
    void SetColor(int id, const Color& value);
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int id) const;
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetFloat(int id, float value) { properties_.SetFloat(id, value); }
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int id) const { return properties_.FindFloat(id).value_or(0.0f); }
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
    void SetVector(std::string_view name, const Vector4& value) { SetVector(Shader::PropertyToID(name), value); }
    void SetVector(int id, const Vector4& value) { properties_.SetVector(id, value); }
    Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
    Vector4 GetVector(int id) const { return properties_.FindVector(id).value_or(Vector4()); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture2D> value)
    {
        SetTexture(Shader::PropertyToID(name), std::move(value));
    }
    void SetTexture(int id, std::shared_ptr<Texture2D> value) { properties_.SetTexture(id, std::move(value)); }
    std::shared_ptr<Texture2D> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
    std::shared_ptr<Texture2D> GetTexture(int id) const { return properties_.FindTexture(id); }
    // "_MainTex".
    std::shared_ptr<Texture2D> MainTexture() const;
    void SetMainTexture(std::shared_ptr<Texture2D> texture);

    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
    bool HasProperty(int id) const;
    // Shader keywords, kept as a set of names.
    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;

    // Copies shader, colour and every property from another material.
    void CopyPropertiesFromMaterial(const Material& other);

    const ShaderProperties& Properties() const { return properties_; }

    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;

private:
    ShaderProperties properties_;
    std::set<std::string, std::less<>> keywords_;
};

// Per-renderer overrides on top of the material, without making a material instance.
class MaterialPropertyBlock {
public:
    void SetColor(std::string_view name, const Color& value) { values_.SetColor(Shader::PropertyToID(name), value); }
    void SetColor(int id, const Color& value) { values_.SetColor(id, value); }
    void SetFloat(std::string_view name, float value) { values_.SetFloat(Shader::PropertyToID(name), value); }
    void SetFloat(int id, float value) { values_.SetFloat(id, value); }
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetVector(std::string_view name, const Vector4& value) { values_.SetVector(Shader::PropertyToID(name), value); }
    void SetVector(int id, const Vector4& value) { values_.SetVector(id, value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture2D> value)
    {
        values_.SetTexture(Shader::PropertyToID(name), std::move(value));
    }
    void SetTexture(int id, std::shared_ptr<Texture2D> value) { values_.SetTexture(id, std::move(value)); }

    // Absent values read as clear black / 0 / zero / null.
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int id) const { return values_.FindColor(id).value_or(Color()); }
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int id) const { return values_.FindFloat(id).value_or(0.0f); }
    Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
    Vector4 GetVector(int id) const { return values_.FindVector(id).value_or(Vector4()); }
    std::shared_ptr<Texture2D> GetTexture(std::string_view name) const { return values_.FindTexture(Shader::PropertyToID(name)); }
    bool HasProperty(std::string_view name) const { return values_.Has(Shader::PropertyToID(name)); }
    bool HasProperty(int id) const { return values_.Has(id); }

    void Clear() { values_.Clear(); }
    bool IsEmpty() const { return values_.Empty(); }
    const ShaderProperties& Values() const { return values_; }

private:
    ShaderProperties values_;
};

} // namespace Engine
