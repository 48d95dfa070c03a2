/*
 * Turns files under the content folder into live objects: text assets, data records, prefab
 * templates and whole scenes. LoadFile finds the file behind a resource path, parses it and passes
 * a prefab to BuildObject, which calls itself for children; a data record goes to its type's
 * registered JSON reader instead. One ReadContext travels through a load, gathering errors,
 * warnings and deferred work, and that work runs after the reading but before the load is judged.
 * Scene loading uses BuildObject too, then places copies of the built templates in the scene.
 */
#include "engine/content/internal/ContentFiles.h"

#include "engine/content/Asset.h"
#include "engine/content/Resources.h"
#include "engine/core/Objects.h"
#include "engine/core/Scene.h"
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/io/File.h"
#include "engine/io/Path.h"
#include "engine/log/Debug.h"

#include <algorithm>

namespace Engine {

namespace {

// The order is a precedence: with both "X.json" and "X.txt" on disk, FileFor answers the ".json"
// one.
constexpr const char* kExtensions[] = {".json", ".txt", ".csv", ".bytes"};

std::string ResourcesRoot() { return AppPaths::ContentPath() + "/Resources"; }

std::string FileName(const std::string& resourcePath)
{
    auto slash = resourcePath.rfind('/');
    return slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
}

// Serves both an object's own keys and a Transform entry in its "components" list. A key that is
// absent leaves that part of the transform as it was.
void ReadTransform(const Json::Value& value, Transform* t, Json::ReadContext& ctx)
{
    // Positions and scales from content stay where the physics world and the navigation
    // bake can work: beyond +-10 000 the object keeps its place (or scale).
    if (auto it = value.find("position"); it != value.end()) {
        Vector3 p = t->LocalPosition();
        Json::Read(*it, p, ctx);
        // The last argument is the place to fall back to. It is still the old one here, because
        // SetLocalPosition comes after this check.
        Json::KeepWithin(ctx, "position", p, Json::MaxContentExtent, t->LocalPosition());
        t->SetLocalPosition(p);
    }
    if (auto it = value.find("rotation"); it != value.end()) {
        // Four numbers are a quaternion, anything else is read as Euler angles: [0, 0, 0, 1] takes
        // this branch, [0, 90, 0] the other.
        if (it->is_array() && it->size() == 4) {
            Quaternion q;
            Json::Read(*it, q, ctx);
            t->SetLocalRotation(q);
        } else {
            Vector3 e;
            Json::Read(*it, e, ctx);
            t->SetLocalEulerAngles(e);
        }
    }
    if (auto it = value.find("scale"); it != value.end()) {
        Vector3 s = t->LocalScale();
        // A single number scales all three axes alike: 2 becomes (2, 2, 2).
        if (it->is_number()) s = Vector3(it->get<float>(), it->get<float>(), it->get<float>());
        else Json::Read(*it, s, ctx);
        Json::KeepWithin(ctx, "scale", s, Json::MaxContentExtent, t->LocalScale());
        t->SetLocalScale(s);
    }
}

} // namespace

// Only slashes change: "\Data\X/" becomes "Data/X", and a path of nothing but slashes becomes
// empty. Doubled slashes inside the path stay.
std::string ContentFiles::NormalisePath(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    while (!out.empty() && out.front() == '/') out.erase(out.begin());
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

std::string ContentFiles::FileFor(std::string_view resourcePath)
{
    std::string path = NormalisePath(resourcePath);
    // Two dots in a row are refused anywhere, so even a file called "a..b" cannot be reached by
    // path.
    if (path.empty() || path.find("..") != std::string::npos) return {};
    std::string base = ResourcesRoot() + "/" + path;
    for (const char* ext : kExtensions)
        if (File::Exists(base + ext)) return base + ext;
    return {};
}

std::vector<std::string> ContentFiles::ListResourcePaths(std::string_view folder)
{
    std::string root = ResourcesRoot();
    std::string dir = root;
    std::string norm = NormalisePath(folder);
    if (!norm.empty()) dir += "/" + norm;
    std::vector<std::string> out;
    if (!Directory::Exists(dir)) return out;
    for (const std::string& file : Directory::GetFiles(dir, "*", true)) {
        std::string ext = Path::GetExtension(file);
        if (std::find(std::begin(kExtensions), std::end(kExtensions), ext) == std::end(kExtensions)) continue;
        // Cut against the Resources root, not the listed folder, so each result can be passed
        // straight to a load. With root "/c/Resources", "/c/Resources/Data/X.json" becomes
        // "Data/X.json" here and "Data/X" once the extension goes. This needs GetFiles to return
        // paths that begin with the folder text it was given.
        std::string rel = file.substr(root.size() + 1);
        rel = rel.substr(0, rel.size() - ext.size());
        std::replace(rel.begin(), rel.end(), '\\', '/');
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    // "X.json" and "X.txt" both give "X". Only neighbouring duplicates are dropped, so the sort
    // has to come first.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Faults are noted in ctx and building goes on, so one load can report several. Null comes back
// only when the description is not a JSON object; otherwise the caller must ask ctx.Ok() and
// destroy the tree itself if that fails.
GameObject* ContentFiles::BuildObject(const Json::Value& value, const std::string& defaultName, Transform* parent,
                                      Scene* scene, Json::ReadContext& ctx)
{
    if (!value.is_object()) {
        ctx.Error("an object description must be a JSON object");
        return nullptr;
    }
    std::string name = defaultName;
    if (auto it = value.find("name"); it != value.end() && it->is_string()) name = it->get<std::string>();
    GameObject* go = GameObject::Create(name, scene);
    // The first object built becomes the root for the whole tree, and children find it already
    // set. A caller that builds several trees with one ctx must set it back to null between them.
    if (!ctx.prefabRoot) ctx.prefabRoot = go;
    if (parent) go->GetTransform()->SetParent(parent, false);
    if (auto it = value.find("layer"); it != value.end()) {
        int layer = 0;
        Json::Read(*it, layer, ctx);
        go->SetLayer(layer);
    }
    if (auto it = value.find("tag"); it != value.end() && it->is_string()) go->SetTag(it->get<std::string>());

    // ctx.where is the place that goes with errors. For child "Arm" of "Hero" it is "Hero/Arm",
    // and "Hero/Arm.components[1]" during its second component. The caller's value is put back
    // before returning.
    std::string savedWhere = ctx.where;
    std::string here = savedWhere.empty() ? name : savedWhere + "/" + name;
    ctx.where = here;
    ReadTransform(value, go->GetTransform(), ctx);

    if (auto comps = value.find("components"); comps != value.end()) {
        if (!comps->is_array()) ctx.Error("\"components\" must be a list");
        else
            for (std::size_t i = 0; i < comps->size(); ++i) {
                const Json::Value& cv = (*comps)[i];
                ctx.where = here + ".components[" + std::to_string(i) + "]";
                if (!cv.is_object() || !cv.contains("$type") || !cv["$type"].is_string()) {
                    ctx.Error("a component needs a \"$type\"");
                    continue;
                }
                std::string typeName = cv["$type"].get<std::string>();
                TypeId type = Json::FindType(typeName);
                // A name can be known to the registry and still be refused here, for example a
                // data record that is no component.
                if (!type || !ComponentTypeOf(type)) {
                    ctx.Error("unknown component type '" + typeName + "'");
                    continue;
                }
                // A Transform entry addresses the transform the object already has instead of
                // adding another.
                Component* c = type == TypeOf<Transform>() ? go->GetTransform() : go->AddComponent(type);
                if (!c) {
                    ctx.Error("component '" + typeName + "' could not be added");
                    continue;
                }
                // Runs after the object's own keys were applied, so where both give a position,
                // the one in the component entry wins.
                if (auto* transform = dynamic_cast<Transform*>(c)) ReadTransform(cv, transform, ctx);
                if (auto en = cv.find("enabled"); en != cv.end()) {
                    bool enabled = true;
                    Json::Read(*en, enabled, ctx);
                    ContentComponentAccess::SetEnabled(c, enabled);
                }
                const auto* jt = type->Extension<Json::JsonType>();
                // Read above, not fields of the component.
                ctx.knownMembers = {"enabled"};
                if (dynamic_cast<Transform*>(c)) ctx.knownMembers.insert(ctx.knownMembers.end(), {"position", "rotation", "scale"});
                // Without a reader only "$type" and "enabled" are acceptable. A size of 1 is
                // "$type" alone; a size of 2 passes only if the other member is "enabled", so
                // "$type" with "speed" is an error.
                if (jt && jt->read)
                    jt->read(*c, cv, ctx);
                else if (cv.size() > 2 || (cv.size() == 2 && !cv.contains("enabled")))
                    ctx.Error("component '" + typeName + "' has fields but no content reader (register it with BRIM_COMPONENT)");
                ctx.knownMembers.clear();
            }
    }
    if (auto children = value.find("children"); children != value.end()) {
        if (!children->is_array()) ctx.Error("\"children\" must be a list");
        else
            for (const auto& child : *children) {
                // The component loop leaves ctx.where at its last entry, so it is set back before
                // a child extends it.
                ctx.where = here;
                BuildObject(child, "GameObject", go->GetTransform(), scene, ctx);
            }
    }
    ctx.where = here;
    // Read last, so SetActive acts on an object whose components and children are already in
    // place.
    if (auto it = value.find("active"); it != value.end()) {
        bool active = true;
        Json::Read(*it, active, ctx);
        go->SetActive(active);
    }
    ctx.where = savedWhere;
    return go;
}

// The result has three outcomes: an empty file means absent, a non-empty errors list means failed,
// and otherwise either asset or prefab is set. Warnings may accompany a success or a failure.
ContentFiles::Loaded ContentFiles::LoadFile(const std::string& resourcePath)
{
    Loaded out;
    out.file = FileFor(resourcePath);
    if (out.file.empty()) return out; // absent: not an error, the caller answers missing
    auto text = File::TryReadAllText(out.file);
    if (!text) {
        out.errors.push_back("[Resources] " + out.file + ": the file could not be read");
        return out;
    }
    const std::string name = FileName(resourcePath);
    if (Path::GetExtension(out.file) != ".json") {
        out.asset = std::make_shared<TextAsset>(name, std::move(*text));
        return out;
    }
    Json::Value root;
    std::string parseError;
    if (!Json::Parse(*text, root, parseError)) {
        out.errors.push_back("[Resources] " + out.file + ": " + parseError);
        return out;
    }
    // Plain JSON is kept as its raw text. It still had to parse, so a malformed ".json" file is an
    // error and never a TextAsset.
    if (!root.is_object() || !root.contains("$type")) {
        out.asset = std::make_shared<TextAsset>(name, std::move(*text));
        return out;
    }
    Json::ReadContext ctx;
    ctx.file = out.file;
    const std::string typeName = root["$type"].is_string() ? root["$type"].get<std::string>() : std::string();
    if (typeName == "GameObject") {
        GameObject* prefab = BuildObject(root, name, nullptr, SceneManager::AssetScene(), ctx);
        // The file name wins over a "name" in the root: "Units/Hero.json" always gives "Hero".
        if (prefab) prefab->SetName(name);
        // Runs once the whole tree stands, so the work may concern objects that come later in the
        // file. Errors it adds still count, since Ok() is asked afterwards.
        for (auto& work : ctx.deferred) work();
        out.warnings = std::move(ctx.warnings);
        if (!ctx.Ok()) {
            // The template sits in the asset scene, so a failed tree must be destroyed here; the
            // caller receives only the errors.
            if (prefab) DestroyImmediate(prefab);
            out.errors = std::move(ctx.errors);
            return out;
        }
        out.prefab = prefab;
        return out;
    }
    TypeId type = Json::FindType(typeName);
    if (!type) {
        out.errors.push_back("[Resources] " + out.file + ": unknown \"$type\" '" + typeName + "'");
        return out;
    }
    ObjectPtr asset = type->CreateInstance();
    const auto* jt = type->Extension<Json::JsonType>();
    if (!asset || !jt || !jt->read) {
        out.errors.push_back("[Resources] " + out.file + ": '" + typeName + "' is not a content record class");
        return out;
    }
    if (auto* so = dynamic_cast<ScriptableObject*>(asset.get())) so->SetName(name);
    jt->read(*asset, root, ctx);
    for (auto& work : ctx.deferred) work();
    out.warnings = std::move(ctx.warnings);
    if (!ctx.Ok()) {
        out.errors = std::move(ctx.errors);
        return out;
    }
    // Called only after the fields are read and the deferred work has succeeded, so the hook sees
    // a finished record.
    if (auto* so = dynamic_cast<ScriptableObject*>(asset.get())) so->OnAfterDeserialize();
    out.asset = std::move(asset);
    return out;
}

namespace {

// Scenes are files "Scenes/<name>.json" beside Resources: {"$type": "Scene", "objects": [...]}.
// A scene name is a path of plain parts under Scenes/: nothing that climbs out of it.
bool IsSceneName(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
    // Walks the parts between slashes. For "a/b" the parts start at 0 and 2, then start becomes 4,
    // past the size of 3, and the loop ends. Only a part that is exactly ".." is refused, so
    // "a..b" passes.
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

// An unreadable file answers false without a log; the other failures log their reason first.
bool LoadSceneFromContent(Scene& scene, std::string_view name)
{
    const std::string folder = AppPaths::ContentPath() + "/Scenes";
    std::string file = folder + "/" + std::string(name) + ".json";
    if (!IsSceneName(name) || !Path::IsInside(folder, file)) {
        Debug::LogError("[SceneManager] the scene name '" + std::string(name) + "' is refused: scenes load only from " + folder);
        return false;
    }
    auto text = File::TryReadAllText(file);
    if (!text) return false;
    Json::Value root;
    std::string error;
    if (!Json::Parse(*text, root, error)) {
        Debug::LogError("[SceneManager] " + file + ": " + error);
        return false;
    }
    if (!root.is_object() || !root.contains("objects") || !root["objects"].is_array()) {
        Debug::LogError("[SceneManager] " + file + ": a scene needs an \"objects\" list");
        return false;
    }
    // Built quietly as templates first, so that references resolve before anything wakes.
    std::vector<GameObject*> templates;
    Json::ReadContext ctx;
    ctx.file = file;
    for (const auto& object : root["objects"]) {
        // Each listed object is a root of its own. Deferred work left from the previous object
        // would otherwise run a second time.
        ctx.prefabRoot = nullptr;
        ctx.deferred.clear();
        GameObject* t = ContentFiles::BuildObject(object, "GameObject", nullptr, SceneManager::AssetScene(), ctx);
        for (auto& work : ctx.deferred) work();
        if (t) templates.push_back(t);
    }
    // One faulty object rejects the whole scene: nothing is copied into it, and the templates are
    // destroyed either way.
    bool ok = ctx.Ok();
    for (const auto& e : ctx.errors) Debug::LogError(e);
    if (ok)
        for (GameObject* t : templates) {
            GameObject* copy = Instantiate(t);
            if (!copy) continue;
            copy->SetName(t->Name());
            SceneManager::MoveGameObjectToScene(copy, &scene);
        }
    for (GameObject* t : templates) DestroyImmediate(t);
    return ok;
}

// Installs the loader during static initialisation; the bool only gives the call a place to run.
// The order across source files is not fixed, so SetLoader must not rely on another file's statics
// being ready.
const bool g_sceneLoaderInstalled = (SceneManager::SetLoader(LoadSceneFromContent), true);

} // namespace

} // namespace Engine
