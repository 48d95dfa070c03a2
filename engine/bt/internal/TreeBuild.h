// Building a tree instance from the JSON of a tree asset: variables first, then the
// nodes, with {"$var"} fields bound to the variables of the tree being built.
#pragma once

#include "engine/bt/SharedVariable.h"
#include "engine/bt/Task.h"
#include "engine/content/Json.h"

#include <memory>
#include <vector>

namespace Engine::BT::detail {

struct BuiltTree {
    std::vector<std::shared_ptr<SharedVariable>> variables;
    std::shared_ptr<Task> root;
};

// Errors go to the context; the result is only meant to be used when it stayed Ok().
void BuildTree(const Json::Value& variables, const Json::Value& root, Json::ReadContext& ctx, BuiltTree& out);

// The variables of the tree being built on this thread, or nullptr outside a build.
const std::vector<std::shared_ptr<SharedVariable>>* CurrentBuildVariables();

const SharedVariable* FindVariable(const std::vector<std::shared_ptr<SharedVariable>>& variables,
                                   std::string_view name);

} // namespace Engine::BT::detail
