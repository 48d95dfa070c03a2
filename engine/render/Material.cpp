/*
 * Maps property names to integer ids and stores material values under them. One process-wide
 * table, guarded by a mutex, holds the ids, their names and the shared shader objects. A Material
 * keeps its main colour in a field and its other properties in ShaderProperties, with SetColor and
 * GetColor routing between the two. JSON reading and writing use names, converting to and from ids
 * at the edges.
 */
#include "engine/render/Material.h"

#include "engine/content/Serialization.h"

#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Engine {

BRIM_ASSET(Material, "Engine")

namespace {

// An id is an index into names, and ids is the reverse lookup, so the two must change together
// under the mutex. The list starts with one entry, which makes 1 the first id handed out.
struct PropertyNames {
    std::mutex mutex;
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names{""};
    std::unordered_map<std::string, std::shared_ptr<Shader>> shaders;
};

PropertyNames& Names()
{
    // Never destroyed, so ids and shaders stay usable while other statics are torn down.
    static PropertyNames* names = new PropertyNames();
    return *names;
}

int ColorId()
{
    // Looked up once; later calls skip the lock and the map search. The mutex is not recursive, so
    // the first call must not happen while it is held.
    static const int id = Shader::PropertyToID("_Color");
    return id;
}

int MainTexId()
{
    static const int id = Shader::PropertyToID("_MainTex");
    return id;
}

template <class T>
void ReadTable(const Json::Value& value, const char* member, Json::ReadContext& ctx, const std::function<void(int, const T&)>& set)
{
    auto it = value.find(member);
    // A missing or null table is not an error and leaves the material's values as they are.
    if (it == value.end() || it->is_null()) return;
    if (!it->is_object()) {
        ctx.Error(std::string("'") + member + "' should be an object of named values");
        return;
    }
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        // A fresh value for each entry, so nothing carries over from the one before.
        T v{};
        Json::Read(entry.value(), v, ctx);
        set(Shader::PropertyToID(entry.key()), v);
    }
}

template <class Map>
void WriteTable(Json::Value& value, const char* member, const Map& map, Json::WriteContext& ctx)
{
    if (map.empty()) return;
    Json::Value table = Json::Value::object();
    // Names are written, not ids: ids follow the order of first use, so the same number could mean
    // another property in the next run.
    for (const auto& [id, v] : map) Json::Write(table[Shader::IDToPropertyName(id)], v, ctx);
    value[member] = std::move(table);
}

} // namespace

// --- Shader ---

std::shared_ptr<Shader> Shader::Find(std::string_view name)
{
    if (name.empty()) return nullptr;
    auto& n = Names();
    std::lock_guard lock(n.mutex);
    // The table holds a strong reference, so a shader lives on after its last material is gone and
    // later calls return the same object.
    auto& slot = n.shaders[std::string(name)];
    if (!slot) slot = std::make_shared<Shader>(std::string(name));
    return slot;
}

int Shader::PropertyToID(std::string_view name)
{
    if (name.empty()) return 0;
    auto& n = Names();
    std::lock_guard lock(n.mutex);
    // The next free index is offered as the id and is ignored when the name is already known. The
    // first new name gets 1, the second 2, and asking for the first again still gives 1.
    auto [it, added] = n.ids.try_emplace(std::string(name), static_cast<int>(n.names.size()));
    if (added) n.names.emplace_back(name);
    return it->second;
}

std::string Shader::IDToPropertyName(int id)
{
    auto& n = Names();
    std::lock_guard lock(n.mutex);
    if (id <= 0 || static_cast<std::size_t>(id) >= n.names.size()) return {};
    // Returned as a copy, because another thread may grow the vector once the lock is released.
    return n.names[static_cast<std::size_t>(id)];
}

// --- ShaderProperties ---

std::optional<Color> ShaderProperties::FindColor(int id) const
{
    auto it = colors_.find(id);
    // An empty optional tells an absent colour from one set to the default, and lets each caller
    // choose its own fallback.
    if (it == colors_.end()) return std::nullopt;
    return it->second;
}

std::optional<float> ShaderProperties::FindFloat(int id) const
{
    auto it = floats_.find(id);
    if (it == floats_.end()) return std::nullopt;
    return it->second;
}

std::optional<Vector4> ShaderProperties::FindVector(int id) const
{
    auto it = vectors_.find(id);
    if (it == vectors_.end()) return std::nullopt;
    return it->second;
}

std::shared_ptr<Texture2D> ShaderProperties::FindTexture(int id) const
{
    auto it = textures_.find(id);
    // Null can mean absent or stored as null; Has tells them apart because it looks at keys only.
    return it == textures_.end() ? nullptr : it->second;
}

bool ShaderProperties::Has(int id) const
{
    // The four maps are independent, so one id can hold a float and a texture at once.
    return colors_.contains(id) || floats_.contains(id) || vectors_.contains(id) || textures_.contains(id);
}

void ShaderProperties::Clear()
{
    colors_.clear();
    floats_.clear();
    vectors_.clear();
    textures_.clear();
}

// --- Material ---

Material::Material() : shader(Shader::Find("Standard")) {}

Material::Material(std::shared_ptr<Shader> s) : shader(std::move(s)) {}

// The maps are copied but textures and the shader are shared, so later property changes stay
// separate while edits to a texture show in both.
Material::Material(const Material& source)
    : ScriptableObject(source),
      shader(source.shader),
      color(source.color),
      renderQueue(source.renderQueue),
      properties_(source.properties_),
      keywords_(source.keywords_)
{
}

void Material::SetColor(int id, const Color& value)
{
    // Keeps the field and the property in step. Since SetColor does not put this id in
    // properties_, code reading Properties() must take the main colour from the field.
    if (id == ColorId()) color = value;
    else properties_.SetColor(id, value);
}

Color Material::GetColor(int id) const
{
    if (id == ColorId()) return color;
    return properties_.FindColor(id).value_or(Color());
}

std::shared_ptr<Texture2D> Material::MainTexture() const { return properties_.FindTexture(MainTexId()); }
void Material::SetMainTexture(std::shared_ptr<Texture2D> texture) { properties_.SetTexture(MainTexId(), std::move(texture)); }

bool Material::HasProperty(int id) const { return id == ColorId() || properties_.Has(id); }

void Material::EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }

void Material::DisableKeyword(std::string_view keyword)
{
    // The lookup takes the string_view directly thanks to the transparent comparator, and erasing
    // by iterator avoids building a string.
    if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }

void Material::CopyPropertiesFromMaterial(const Material& other)
{
    shader = other.shader;
    color = other.color;
    renderQueue = other.renderQueue;
    // Replaces the whole set, so properties that only this material had are dropped.
    properties_ = other.properties_;
    keywords_ = other.keywords_;
}

void Material::ReadJson(const Json::Value& value, Json::ReadContext& ctx)
{
    if (!value.is_object()) {
        ctx.Error("a material should be an object");
        return;
    }
    // Reading merges into the current state: members absent from the JSON keep the values they
    // had.
    if (auto it = value.find("shader"); it != value.end()) {
        if (it->is_string()) shader = Shader::Find(it->get<std::string>());
        else ctx.Error("'shader' should be a shader name");
    }
    if (auto it = value.find("color"); it != value.end()) Json::Read(*it, color, ctx);
    if (auto it = value.find("renderQueue"); it != value.end()) Json::Read(*it, renderQueue, ctx);
    // Comes after "color" and goes through SetColor, so a "_Color" entry in this table wins over
    // the "color" member.
    ReadTable<Color>(value, "colors", ctx, [this](int id, const Color& c) { SetColor(id, c); });
    ReadTable<float>(value, "floats", ctx, [this](int id, const float& f) { SetFloat(id, f); });
    ReadTable<Vector4>(value, "vectors", ctx, [this](int id, const Vector4& v) { SetVector(id, v); });
    ReadTable<std::shared_ptr<Texture2D>>(value, "textures", ctx,
                                          [this](int id, const std::shared_ptr<Texture2D>& t) { SetTexture(id, t); });
    if (auto it = value.find("keywords"); it != value.end()) {
        std::vector<std::string> words;
        Json::Read(*it, words, ctx);
        // Keywords are added to those already enabled; none are removed.
        for (auto& w : words) keywords_.insert(std::move(w));
    }
}

void Material::WriteJson(Json::Value& value, Json::WriteContext& ctx) const
{
    // Discards whatever the caller's value held before.
    value = Json::Value::object();
    // A null shader is left out, since it has no name to write.
    if (shader) value["shader"] = shader->Name();
    Json::Write(value["color"], color, ctx);
    value["renderQueue"] = renderQueue;
    WriteTable(value, "colors", properties_.Colors(), ctx);
    WriteTable(value, "floats", properties_.Floats(), ctx);
    WriteTable(value, "vectors", properties_.Vectors(), ctx);
    WriteTable(value, "textures", properties_.Textures(), ctx);
    if (!keywords_.empty()) {
        Json::Value words = Json::Value::array();
        // The set iterates in sorted order, so equal keyword sets give the same array whatever
        // order they were enabled in.
        for (const auto& w : keywords_) words.push_back(w);
        value["keywords"] = std::move(words);
    }
}

} // namespace Engine
