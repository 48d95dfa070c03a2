// A behaviour-tree asset: the tree's variables and its nodes, as a content file.
//
//   {"$type": "BehaviorTreeAsset",
//    "variables": [{"$type": "SharedFloat", "name": "Range", "value": 5}, ...],
//    "root": {"$type": "Selector", "abortType": 2, "children": [
//        {"$type": "Sequence", "name": "Attack", "children": [
//            {"$type": "HasTarget"}, {"$type": "MoveTo", "range": {"$var": "Range"}}]},
//        {"$type": "Idle"}]}}
//
// A node names its class by "$type" (a registered task: full name, a runtime class such
// as "Sequence", or a unique simple name), may carry a "name", lists its children under
// "children" (composites) or "child" (decorators), and fills its serialised fields from
// the other members. The asset is checked when it is read (unknown classes, unknown or
// mistyped variables, misplaced children are content errors) and keeps the text of the
// tree: each tree component builds its own tasks and variables from it.
#pragma once

#include "engine/content/Asset.h"
#include "engine/content/Json.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine::BT {

class BehaviorTreeAsset : public ScriptableObject {
public:
    // The declared variables (a list) and the root node (an object; null for an empty tree).
    const Json::Value& VariablesJson() const { return variables_; }
    const Json::Value& RootJson() const { return root_; }

    // An asset from JSON held in memory (tests, tools). On errors returns nullptr and
    // appends them to `errors`, or logs them when `errors` is null.
    static std::shared_ptr<BehaviorTreeAsset> FromJson(const Json::Value& value,
                                                       std::vector<std::string>* errors = nullptr);
    static std::shared_ptr<BehaviorTreeAsset> Parse(std::string_view text, std::vector<std::string>* errors = nullptr);

    void ReadJson(const Json::Value& value, Json::ReadContext& ctx);
    void WriteJson(Json::Value& value, Json::WriteContext& ctx) const;

private:
    Json::Value variables_ = Json::Value::array();
    Json::Value root_;
};

} // namespace Engine::BT
