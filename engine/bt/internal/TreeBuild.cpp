/*
 * Turns the JSON of a tree asset into variables and a linked hierarchy of tasks. BuildTree reads
 * the variables first, publishes their list for the current thread, then lets BuildNode descend
 * from the root; SharedVariable::ReadJson takes the list from CurrentBuildVariables to bind "$var"
 * fields. Problems are reported through the read context with the path of the node concerned, and
 * building goes on with what remains, so the result can be partial.
 */
#include "engine/bt/internal/TreeBuild.h"

#include "engine/types/TypeRegistry.h"

#include <string>

namespace Engine::BT::detail {

namespace {

using Json::WhereScope;

// Borrowed pointer, null outside a build; being per thread, builds on different threads do not see
// each other's variables.
thread_local const std::vector<std::shared_ptr<SharedVariable>>* t_buildVariables = nullptr;

// Publishes a variable list for its lifetime and then puts back the previous one, so a build
// nested in another leaves the outer list in force, also when an exception ends it.
class BuildScope {
public:
    explicit BuildScope(const std::vector<std::shared_ptr<SharedVariable>>* variables) : previous_(t_buildVariables)
    {
        t_buildVariables = variables;
    }
    ~BuildScope() { t_buildVariables = previous_; }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    const std::vector<std::shared_ptr<SharedVariable>>* previous_;
};

// A full name first; then the runtime's own classes, so that "Sequence" means ours even
// when another module registers a class of that simple name; then a unique simple name.
TypeId ResolveType(const std::string& name)
{
    if (TypeId t = TypeRegistry::FindByName(name)) return t;
    if (TypeId t = TypeRegistry::FindByName("Engine.BT." + name)) return t;
    return TypeRegistry::FindBySimpleName(name);
}

// Keys that BuildNode handles itself and that are therefore no fields of the task.
bool IsStructuralKey(const std::string& key)
{
    return key == "$type" || key == "name" || key == "children" || key == "child";
}

// Builds one task and, by recursion, everything below it. Null means the node itself could not be
// made; the parent then leaves it out, and later siblings move up one position.
std::shared_ptr<Task> BuildNode(const Json::Value& node, Json::ReadContext& ctx)
{
    if (!node.is_object()) {
        ctx.Error("a task must be an object, found " + Json::detail::TypeNameOf(node));
        return nullptr;
    }
    auto typeIt = node.find("$type");
    if (typeIt == node.end() || !typeIt->is_string()) {
        ctx.Error("a task needs a \"$type\"");
        return nullptr;
    }
    const std::string typeName = typeIt->get<std::string>();
    TypeId type = ResolveType(typeName);
    if (!type) {
        ctx.Error("unknown task type '" + typeName + "'");
        return nullptr;
    }
    ObjectPtr made = type->CreateInstance();
    auto task = std::dynamic_pointer_cast<Task>(made);
    // The cast of a null pointer is null too, so this test has to come before the one on the task,
    // or a type that cannot be created would be reported as not being a task.
    if (!made) {
        ctx.Error("'" + typeName + "' cannot be created (no public parameterless constructor)");
        return nullptr;
    }
    if (!task) {
        ctx.Error("'" + typeName + "' is not a behaviour-tree task");
        return nullptr;
    }
    if (auto nameIt = node.find("name"); nameIt != node.end()) {
        if (nameIt->is_string()) task->SetName(nameIt->get<std::string>());
        else ctx.Error("a task's \"name\" must be a text");
    }

    if (type->Extension<Json::JsonType>()) {
        // The tree's own members are not the task's fields: the field reader would report
        // each of them as unknown.
        Json::Value fields = Json::Value::object();
        // For {"$type": "Repeater", "count": 3, "child": {...}} the copy holds "$type" and
        // "count".
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!IsStructuralKey(it.key()) || it.key() == "$type") fields[it.key()] = it.value();
        Json::detail::ReadRegistered(*task, fields, ctx);
    } else {
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!IsStructuralKey(it.key())) {
                // One message covers the whole node, however many such fields it has.
                ctx.Error("'" + typeName + "' has fields in the asset but no content reader (register it with BRIM_RECORD)");
                break;
            }
    }

    auto childrenIt = node.find("children");
    auto childIt = node.find("child");
    auto* parent = dynamic_cast<ParentTask*>(task.get());
    if (!parent) {
        // The leaf is still returned and used; only its children are dropped.
        if (childrenIt != node.end() || childIt != node.end()) ctx.Error("'" + typeName + "' is a leaf task and takes no children");
        return task;
    }
    // Kept as the prefix for the children's paths, which grow with depth: root, then
    // root.children[1], then root.children[1].child.
    const std::string base = ctx.where;
    if (childIt != node.end() && childrenIt != node.end()) {
        // Neither member is built in this case, so a decorator also gets the missing child error
        // below.
        ctx.Error("a task lists either \"child\" or \"children\", not both");
    } else if (childIt != node.end()) {
        WhereScope where(ctx, base + ".child");
        if (auto child = BuildNode(*childIt, ctx)) parent->AddChild(std::move(child));
    } else if (childrenIt != node.end()) {
        if (!childrenIt->is_array()) {
            ctx.Error("\"children\" must be a list");
        } else {
            for (std::size_t i = 0; i < childrenIt->size(); ++i) {
                WhereScope where(ctx, base + ".children[" + std::to_string(i) + "]");
                if (auto child = BuildNode((*childrenIt)[i], ctx)) parent->AddChild(std::move(child));
            }
        }
    }
    // Counts the children actually built, as failed ones were not added. Two built children under
    // a decorator give 2 > 1 and an error, but both stay in the task.
    if (parent->Children().size() > parent->MaxChildren())
        ctx.Error("'" + typeName + "' takes at most " + std::to_string(parent->MaxChildren()) + " child");
    if (dynamic_cast<Decorator*>(parent) && parent->Children().empty()) ctx.Error("'" + typeName + "' needs a \"child\"");
    return task;
}

// Appends each valid declaration to the list in asset order. A faulty entry is reported and
// skipped, and the rest are still read.
void BuildVariables(const Json::Value& list, Json::ReadContext& ctx, std::vector<std::shared_ptr<SharedVariable>>& out)
{
    if (list.is_null()) return;
    if (!list.is_array()) {
        ctx.Error("\"variables\" must be a list");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        WhereScope where(ctx, "variables[" + std::to_string(i) + "]");
        const Json::Value& entry = list[i];
        if (!entry.is_object() || !entry.contains("$type") || !entry["$type"].is_string()) {
            ctx.Error("a variable needs a \"$type\"");
            continue;
        }
        const std::string typeName = entry["$type"].get<std::string>();
        TypeId type = ResolveType(typeName);
        // Null for an unknown type, one that cannot be created and one that is no shared variable;
        // all three share the error below.
        auto variable = type ? std::dynamic_pointer_cast<SharedVariable>(type->CreateInstance()) : nullptr;
        if (!variable) {
            ctx.Error("unknown shared variable type '" + typeName + "'");
            continue;
        }
        auto nameIt = entry.find("name");
        // An empty name is refused because it marks a task's own value: IsShared() would be false
        // for the variable and for every field bound to it.
        if (nameIt == entry.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
            ctx.Error("a variable needs a \"name\"");
            continue;
        }
        const std::string name = nameIt->get<std::string>();
        // The first declaration wins, which keeps names in the list unique.
        if (FindVariable(out, name)) {
            ctx.Error("the variable '" + name + "' is declared twice");
            continue;
        }
        // The name is stored in the cell, so fields bound later share it and write it back as
        // their "$var".
        VariableAccess::SetName(*variable, name);
        // Without a "value" the variable keeps the one its class starts with.
        if (auto valueIt = entry.find("value"); valueIt != entry.end()) {
            WhereScope value(ctx, ctx.where + ".value");
            variable->ReadValue(*valueIt, ctx);
        }
        out.push_back(std::move(variable));
    }
}

} // namespace

const std::vector<std::shared_ptr<SharedVariable>>* CurrentBuildVariables() { return t_buildVariables; }

// Exact, case-sensitive match. The result is owned by the list, but a field bound to it shares the
// cell and does not depend on the list afterwards.
const SharedVariable* FindVariable(const std::vector<std::shared_ptr<SharedVariable>>& variables, std::string_view name)
{
    for (const auto& v : variables)
        if (v->Name() == name) return v.get();
    return nullptr;
}

void BuildTree(const Json::Value& variables, const Json::Value& root, Json::ReadContext& ctx, BuiltTree& out)
{
    // Has to finish before any task is read, since a field binds at the moment it is read and can
    // only find variables already in the list.
    BuildVariables(variables, ctx, out.variables);
    // A tree without a root is no error here: the variables are kept and the root stays as the
    // caller passed it.
    if (root.is_null()) return;
    BuildScope scope(&out.variables);
    WhereScope where(ctx, "root");
    out.root = BuildNode(root, ctx);
}

} // namespace Engine::BT::detail
