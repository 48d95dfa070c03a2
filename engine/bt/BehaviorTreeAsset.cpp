/*
 * Keeps a tree's variables and root node as JSON, checks them once by a trial build and writes
 * them back unchanged. Text passes from Parse to FromJson to ReadJson, and errors go to the
 * caller's list or, without one, to the log.
 */
#include "engine/bt/BehaviorTreeAsset.h"

#include "engine/bt/internal/TreeBuild.h"
#include "engine/content/Serialization.h"
#include "engine/log/Debug.h"

namespace Engine::BT {

void BehaviorTreeAsset::ReadJson(const Json::Value& value, Json::ReadContext& ctx)
{
    if (!value.is_object()) {
        ctx.Error("a behaviour tree must be an object");
        return;
    }
    // Missing members become an empty list and a null root, which stands for an empty tree.
    variables_ = value.contains("variables") ? value["variables"] : Json::Value::array();
    root_ = value.contains("root") ? value["root"] : Json::Value();
    // Built once here only to report the asset's errors with the file's name; every tree
    // component builds its own instance later.
    detail::BuiltTree check;
    detail::BuildTree(variables_, root_, ctx, check);
}

void BehaviorTreeAsset::WriteJson(Json::Value& value, Json::WriteContext&) const
{
    value = Json::Value::object();
    value["variables"] = variables_;
    value["root"] = root_;
}

std::shared_ptr<BehaviorTreeAsset> BehaviorTreeAsset::FromJson(const Json::Value& value, std::vector<std::string>* errors)
{
    auto asset = std::make_shared<BehaviorTreeAsset>();
    Json::ReadContext ctx;
    asset->ReadJson(value, ctx);
    // A single error rejects the whole asset, although ReadJson has already stored both members.
    if (ctx.Ok()) return asset;
    for (auto& e : ctx.errors) {
        if (errors) errors->push_back(std::move(e));
        else Debug::LogError(e);
    }
    return nullptr;
}

std::shared_ptr<BehaviorTreeAsset> BehaviorTreeAsset::Parse(std::string_view text, std::vector<std::string>* errors)
{
    Json::Value value;
    std::string error;
    // Malformed text stops here, so FromJson sees only valid JSON.
    if (!Json::Parse(text, value, error)) {
        if (errors) errors->push_back(error);
        else Debug::LogError("[BehaviorTree] " + error);
        return nullptr;
    }
    return FromJson(value, errors);
}

} // namespace Engine::BT

using namespace Engine::BT;

BRIM_ASSET(BehaviorTreeAsset, "Engine.BT")
