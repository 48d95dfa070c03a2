// A table of an object's JSON members, each read and written through the object's own
// accessors: the form of objects that are filled in place, where setting a member must
// run the setter (a model that updates its view and calls its callbacks), not poke a field.
//
//   static const MemberTable<Slider> table = MemberTable<Slider>()
//       .Add("Label", [](const Slider& s) { return Json::Value(s.Label()); },
//            [](Slider& s, const Json::Value& v) { s.SetLabel(MemberJson::String(v, "Label")); });
//   table.Write(slider, json);      // {"Label": ...} in table order
//   table.Populate(json, slider);   // each member the JSON names, in the JSON's order
//
// Populate matches a JSON member to a table member by its exact name first, then ignoring
// ASCII case; members the table lacks are ignored and members the JSON lacks keep their
// values; a list or map member is read into a new value and replaces the old one whole.
// A member of the wrong JSON type throws MemberTypeError naming it, and the members read
// before it keep what they were set to. PopulateEach reads the same way but skips a member
// that does not fit, tells the caller why, and goes on with the others: the form for data
// from outside (a remote test configuration), where one bad value must not cost the rest.
//
// A reader makes its value from the JSON by the member's own type only; no reader creates
// an object of a class named in the JSON.
#pragma once

#include "engine/content/Json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Corvel {

class MemberTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Strict readers of one member's value: the JSON type must fit, or MemberTypeError
// ("'Value' must be a whole number from -2147483648 to 2147483647, not "abc"").
namespace MemberJson {
bool Bool(const Engine::Json::Value& value, std::string_view member);
// A whole number within the 32-bit range (a number with a fraction does not fit).
std::int32_t Int32(const Engine::Json::Value& value, std::string_view member);
// Any finite number within the float range.
float Float(const Engine::Json::Value& value, std::string_view member);
std::string String(const Engine::Json::Value& value, std::string_view member);
// Null, or a text.
std::optional<std::string> NullableString(const Engine::Json::Value& value, std::string_view member);
// A list of texts (null counts as an empty list).
std::vector<std::string> StringList(const Engine::Json::Value& value, std::string_view member);
// A JSON object, or null (none).
std::optional<Engine::Json::Value> NullableObject(const Engine::Json::Value& value, std::string_view member);
// The error text for a member whose value is not `what`.
[[noreturn]] void Refuse(const Engine::Json::Value& value, std::string_view member, std::string_view what);
} // namespace MemberJson

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

// Told of each member that PopulateEach skipped: its name as the table has it, and why.
using MemberSkipped = std::function<void(const std::string& member, const std::string& reason)>;

template <class T>
class MemberTable {
public:
    using Writer = std::function<Engine::Json::Value(const T&)>;
    using Reader = std::function<void(T&, const Engine::Json::Value&)>;

    MemberTable& Add(std::string name, Writer write, Reader read)
    {
        members_.push_back({std::move(name), std::move(write), std::move(read)});
        return *this;
    }

    // The members in table order, added to `out` (made an object first when it is not one).
    void Write(const T& target, Engine::Json::Value& out) const
    {
        if (!out.is_object()) out = Engine::Json::Value::object();
        for (const Member& m : members_) out[m.name] = m.write(target);
    }
    Engine::Json::Value ToJson(const T& target) const
    {
        Engine::Json::Value out = Engine::Json::Value::object();
        Write(target, out);
        return out;
    }

    // MemberTypeError when `json` is not an object or a member does not fit.
    void Populate(const Engine::Json::Value& json, T& target) const
    {
        if (!json.is_object()) MemberJson::Refuse(json, "", "an object");
        for (auto it = json.begin(); it != json.end(); ++it)
            if (const Member* m = Find(it.key())) m->read(target, it.value());
    }

    // As Populate, but a member that does not fit is left as it was and reported to
    // `skipped` (may be empty), and the members after it are still read. A `json` that is
    // not an object sets nothing and is reported with an empty member name.
    void PopulateEach(const Engine::Json::Value& json, T& target, const MemberSkipped& skipped) const
    {
        if (!json.is_object()) {
            if (skipped) skipped(std::string(), "the value must be an object, not " + std::string(json.type_name()));
            return;
        }
        for (auto it = json.begin(); it != json.end(); ++it) {
            const Member* m = Find(it.key());
            if (!m) continue;
            try {
                m->read(target, it.value());
            } catch (const MemberTypeError& e) {
                if (skipped) skipped(m->name, e.what());
            }
        }
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Member& m : members_) names.push_back(m.name);
        return names;
    }

private:
    struct Member {
        std::string name;
        Writer write;
        Reader read;
    };

    const Member* Find(std::string_view name) const
    {
        for (const Member& m : members_)
            if (m.name == name) return &m;
        for (const Member& m : members_)
            if (EqualsIgnoringAsciiCase(m.name, name)) return &m;
        return nullptr;
    }

    std::vector<Member> members_;
};

} // namespace Corvel
