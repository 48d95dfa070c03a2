/*
 * Decides whether a shared variable holds a value of its own or refers to a tree's cell when it is
 * read from or written to an asset. ReadJson passes a plain value to the class's ReadValue; for a
 * "$var" it looks the name up in the list published while a tree's tasks are built and shares that
 * cell through BindTo. WriteJson makes the same choice from the cell's name.
 */
#include "engine/bt/SharedVariable.h"

#include "engine/bt/internal/TreeBuild.h"
#include "engine/content/Serialization.h"

namespace Engine::BT {

bool SharedVariable::BindTo(const SharedVariable& other)
{
    // The types must be identical, since Cell() casts cell_ to TypedCell<T> without a check; a
    // SharedFloat is not bound to a std::int32_t cell.
    if (other.ValueType() != ValueType()) return false;
    // The field drops its former cell here, so a default such as 2.0f no longer counts once the
    // field is bound.
    cell_ = other.cell_;
    return true;
}

void SharedVariable::ReadJson(const Json::Value& value, Json::ReadContext& ctx)
{
    if (!value.is_object() || !value.contains("$var")) {
        ReadValue(value, ctx);
        return;
    }
    const Json::Value& nameValue = value["$var"];
    if (!nameValue.is_string()) {
        ctx.Error("\"$var\" must name a tree variable");
        return;
    }
    const std::string name = nameValue.get<std::string>();
    const auto* variables = detail::CurrentBuildVariables();
    if (!variables) {
        ctx.Error("{\"$var\": \"" + name + "\"} is only valid in a behaviour-tree asset");
        return;
    }
    const SharedVariable* variable = detail::FindVariable(*variables, name);
    if (!variable) {
        ctx.Error("the tree has no variable '" + name + "'");
        return;
    }
    if (!BindTo(*variable))
        ctx.Error("the tree variable '" + name + "' is a " + variable->GetType()->Name() + ", the field a " +
                  GetType()->Name());
}

void SharedVariable::WriteJson(Json::Value& value, Json::WriteContext& ctx) const
{
    // A bound field writes only the name; its current value is not stored with the task.
    if (IsShared()) value = Json::Value{{"$var", Name()}};
    else WriteValue(value, ctx);
}

std::string SharedVariable::ToString() const
{
    return GetType()->Name() + (IsShared() ? " '" + Name() + "'" : std::string(" (own value)"));
}

} // namespace Engine::BT

using namespace Engine::BT;

BRIM_TYPE(SharedVariable, "Engine.BT")
BRIM_RECORD(SharedFloat, "Engine.BT", .Base<SharedVariable>())
BRIM_RECORD(SharedInt, "Engine.BT", .Base<SharedVariable>())
BRIM_RECORD(SharedBool, "Engine.BT", .Base<SharedVariable>())
BRIM_RECORD(SharedString, "Engine.BT", .Base<SharedVariable>())
BRIM_RECORD(SharedVector3, "Engine.BT", .Base<SharedVariable>())
BRIM_RECORD(SharedAnimationCurve, "Engine.BT", .Base<SharedVariable>())
BRIM_RECORD(SharedGameObject, "Engine.BT", .Base<SharedVariable>())
BRIM_RECORD(SharedTransform, "Engine.BT", .Base<SharedVariable>())
