// What the widget kinds share to save their members and to take a scripted value:
// member tables over the model's setters (colours through the framework's colour
// converter, vectors as {"x","y"[,"z"]}), and the texts a script gives.
#pragma once

#include "engine/content/Json.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "framework/common/MemberTable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Modules::UaMenu::Internal {

using Json = Engine::Json::Value;

Json ColorToJson(const Engine::Color& color);
// Corvel::MemberTypeError when it is not a colour object.
Engine::Color ColorFromJson(const Json& value, std::string_view member);
Json VectorToJson(const Engine::Vector2& v);
Json VectorToJson(const Engine::Vector3& v);
Engine::Vector2 Vector2FromJson(const Json& value, std::string_view member);
Engine::Vector3 Vector3FromJson(const Json& value, std::string_view member);
Json FloatToJson(float value);

// Script values.
std::optional<bool> ParseBool(std::string_view text);
std::optional<float> ParseFiniteFloat(std::string_view text);
std::optional<int> ParseInt(std::string_view text);
// "#RRGGBBAA" or "#RRGGBB".
std::optional<Engine::Color> ParseColor(std::string_view text);
// `count` finite invariant numbers separated by commas.
std::optional<std::vector<float>> ParseNumbers(std::string_view text, std::size_t count);
// The index of the option with exactly this text.
std::optional<int> OptionIndex(const std::vector<std::string>& options, std::string_view text);

} // namespace Modules::UaMenu::Internal
