/*
 * Turns JSON text into values and values into engine objects, and writes them back. Parse screens
 * the text, then lets ValueBuilder assemble the tree from the parser's events; the detail readers
 * take such values and fill numbers, curves, gradients and registered records. Problems found
 * while reading are not thrown but collected in the ReadContext, whose `where` gives each message
 * its place. References by path are queued in ctx.deferred and resolved only when that queue is
 * run.
 */
#include "engine/content/Json.h"
#include "engine/content/JsonEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace Engine::Json {

namespace {

// "[Resources] <file>: <where>: <message>".
std::string Located(const ReadContext& ctx, const std::string& message)
{
    // An empty file name shows as <memory>, and an empty `where` drops its part, so an error at
    // the top of a nameless text reads "[Resources] <memory>: message".
    std::string text = "[Resources] " + (ctx.file.empty() ? std::string("<memory>") : ctx.file);
    if (!ctx.where.empty()) text += ": " + ctx.where;
    return text + ": " + message;
}

} // namespace

// Recording an error does not stop the reading: a reader that cannot go on must return by itself
// after calling this. The message takes `where` as it stands at this moment, so `where` has to be
// right before the call.
void ReadContext::Error(const std::string& message) { errors.push_back(Located(*this, message)); }

void ReadContext::Warning(const std::string& message) { warnings.push_back(Located(*this, message)); }

// The name is tried as a registered name first and as a simple name only when that finds nothing,
// so an exact match wins over another type that shares the short name. CreatePolymorphic treats a
// null result as an unknown type.
TypeId FindType(std::string_view name)
{
    if (TypeId t = TypeRegistry::FindByName(name)) return t;
    return TypeRegistry::FindBySimpleName(name);
}

namespace {

// Deeper than any record we write or ship; the library's writer and our readers recurse
// per level, so a hostile file nested a hundred thousand deep would overflow the stack.
constexpr int MaxNestingDepth = 256;

// The offset of the first bracket past the limit, or npos when the text stays within it.
std::size_t TooDeepAt(std::string_view text)
{
    // Depth counts the brackets open at this point, without checking that they pair up; that is
    // left to the parser. With 257 opening brackets in a row the last one, at byte 256, is the
    // first past the limit, so 256 is returned.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxNestingDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

// "line L, column C" of a byte offset, as the package's own messages name places.
std::string PlaceOf(std::string_view text, std::size_t offset)
{
    // An offset past the end is pulled back to the end, so the loop below never reads outside the
    // text.
    offset = std::min(offset, text.size());
    std::size_t line = 1, lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// Builds the value from the package's reading events. Nothing is thrown: an error of the
// package (a syntax error, a number too large for a double) ends the reading with its
// message and place. Members go through the object's own name table, so an object of n
// members reads in O(n).
class ValueBuilder {
public:
    explicit ValueBuilder(Value& root) : root_(root) {}

    bool null() { return Add(nullptr); }
    bool boolean(bool v) { return Add(v); }
    bool number_integer(Value::number_integer_t v) { return Add(v); }
    bool number_unsigned(Value::number_unsigned_t v) { return Add(v); }
    bool number_float(Value::number_float_t v, const Value::string_t& /*text*/) { return Add(v); }
    bool string(Value::string_t& v) { return Add(std::move(v)); }
    bool binary(Value::binary_t& v) { return Add(Value::binary(std::move(v))); }
    bool start_object(std::size_t /*size*/)
    {
        // The empty container is put into its parent first and then filled in place through the
        // pointer kept in open_, so a finished subtree never has to be moved.
        open_.push_back(Place(Value(Value::value_t::object)));
        return true;
    }
    // Creates the member at once and remembers its slot; the value event that follows fills it
    // through Place. The parser reports a key before each member's value, so member_ is fresh
    // whenever Place needs it, also after a nested object has changed it.
    bool key(Value::string_t& name)
    {
        // A name written twice keeps its first place; the later value replaces the earlier.
        member_ = &(*open_.back())[std::move(name)];
        return true;
    }
    bool end_object()
    {
        open_.pop_back();
        return true;
    }
    bool start_array(std::size_t /*size*/)
    {
        open_.push_back(Place(Value(Value::value_t::array)));
        return true;
    }
    bool end_array()
    {
        open_.pop_back();
        return true;
    }
    // Keeps the place and the message for Parse; returning false makes sax_parse stop and return
    // false as well.
    bool parse_error(std::size_t position, const std::string& /*token*/, const nlohmann::json::exception& e)
    {
        failedAt = position;
        message = e.what();
        return false;
    }

    std::size_t failedAt = 0;
    std::string message;

private:
    template <class V>
    bool Add(V&& v)
    {
        Place(Value(std::forward<V>(v)));
        return true;
    }
    // Stores the value where the reading currently stands: as the root when nothing is open, at
    // the end of an open list, or in the slot chosen by the last key. Returns its address in the
    // tree, which the start events push on open_.
    Value* Place(Value&& v)
    {
        if (open_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Value& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *member_ = std::move(v);
        return member_;
    }

    Value& root_;
    // The containers being read, outermost first. The pointers stay valid because only the
    // innermost container grows: an outer list gets no new element, and so cannot move its
    // elements, until the inner one is closed.
    std::vector<Value*> open_;
    Value* member_ = nullptr;
};

} // namespace

// On failure `error` is set and `out` keeps its old value, because the tree is built in a local
// value and moved out only at the end. The screening must come first, as it bounds the nesting
// before any tree exists.
bool Parse(std::string_view text, Value& out, std::string& error)
{
    if (!detail::CheckedBeforeParse(text, error)) return false;
    Value parsed;
    ValueBuilder builder(parsed);
    bool ok = false;
    try {
        // The `true` asks for strict reading, so anything but white space after the first value is
        // an error, as in "{} x"; the `false` means comments are not accepted.
        ok = Value::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true, false);
    } catch (const nlohmann::json::exception& e) {
        builder.message = e.what();
        // Zero means that no place is known, so ParseErrorText adds none.
        builder.failedAt = 0;
        ok = false;
    }
    if (!ok) {
        error = detail::ParseErrorText(text, builder.message, builder.failedAt);
        return false;
    }
    out = std::move(parsed);
    return true;
}

namespace detail {

bool CheckedBeforeParse(std::string_view text, std::string& error)
{
    // The package stops at a NUL as at the end of the text, which would take what follows
    // one for no text at all; JSON holds no NUL anywhere, in a text or between values.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        error = "JSON parse error: a NUL byte at " + PlaceOf(text, nul) + " (byte " + std::to_string(nul) +
                "); JSON text holds none";
        return false;
    }
    if (const std::size_t at = TooDeepAt(text); at != std::string_view::npos) {
        error = "JSON parse error: nested deeper than " + std::to_string(MaxNestingDepth) + " levels at byte " +
                std::to_string(at);
        return false;
    }
    return true;
}

std::string ParseErrorText(std::string_view text, const std::string& message, std::size_t failedAt)
{
    // The package's syntax errors name the line and column themselves ("at line 3,
    // column 7"); its others (a number too large for a double) only say what.
    std::string error = "JSON parse error: " + message;
    // The parser's position counts the bytes read, so the offending byte is one before it:
    // position 5 means offset 4. The test for zero also keeps the unsigned subtraction from
    // wrapping.
    if (message.find(" line ") == std::string::npos && failedAt > 0) error += " at " + PlaceOf(text, failedAt - 1);
    return error;
}

} // namespace detail

std::string Dump(const Value& value, int indent) { return value.dump(indent); }

// One bad axis replaces the whole vector: with a limit of 100, (5, 250, 0) becomes the fallback
// and the 5 is lost as well. Returns true when the value was kept; the fallback itself is not
// checked against the limit.
bool KeepWithin(ReadContext& ctx, const char* field, Vector3& value, float limit, const Vector3& fallback)
{
    for (int axis = 0; axis < 3; ++axis) {
        const float v = value[axis];
        // The limits themselves are allowed. The isfinite test refuses an infinity even when the
        // limit is infinite.
        if (std::isfinite(v) && v >= -limit && v <= limit) continue;
        WhereScope scope(ctx, ctx.where.empty() ? std::string(field) : ctx.where + "." + field);
        auto text = [](const Vector3& v) {
            return "(" + detail::NumberText(v.x, 7) + ", " + detail::NumberText(v.y, 7) + ", " +
                   detail::NumberText(v.z, 7) + ")";
        };
        // The warning has to be made before the assignment below, since it quotes the rejected
        // value.
        ctx.Warning(text(value) + " is outside +-" + detail::NumberText(limit, 7) + " on an axis; " + text(fallback) +
                    " is used");
        value = fallback;
        return false;
    }
    return true;
}

namespace detail {

std::string NumberText(double value, int digits)
{
    // NaN and the infinities get fixed spellings here because printf's own differ between
    // platforms.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[40];
    // `digits` counts significant digits, not decimals: with 7, 0.5 gives "0.5" and 12345678 gives
    // "1.234568e+07".
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

std::string TypeNameOf(const Value& value)
{
    switch (value.type()) {
    case Value::value_t::null: return "null";
    case Value::value_t::object: return "an object";
    case Value::value_t::array: return "a list";
    case Value::value_t::string: return "a text";
    case Value::value_t::boolean: return "a boolean";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
    case Value::value_t::number_float: return "a number";
    default: return "an unsupported value";
    }
}

void WarnUnknownMembers(const Value& object, const std::vector<const char*>& fields,
                        const std::vector<std::string>& known, ReadContext& ctx)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        // Names starting with $ are directives of the format, such as "$type", not fields, so they
        // give no warning.
        if (!key.empty() && key.front() == '$') continue;
        if (std::any_of(fields.begin(), fields.end(), [&](const char* f) { return key == f; })) continue;
        if (std::find(known.begin(), known.end(), key) != known.end()) continue;
        ctx.Warning("the member \"" + key + "\" maps to no field and is ignored");
    }
}

// Takes integers and fractions alike; a boolean or a number written as text is an error and leaves
// `out` unchanged.
bool ReadFloat(const Value& value, float& out, ReadContext& ctx)
{
    if (value.is_number()) {
        out = static_cast<float>(value.get<double>());
        return true;
    }
    ctx.Error("expected a number, found " + TypeNameOf(value));
    return false;
}

// A list must have exactly `count` numbers. An object may leave names out, and those entries keep
// what the caller put in `out`: with the names x, y, z, {"y": 2} changes only out[1]. After a
// failure the entries read before the bad one are already overwritten. `names` must hold `count`
// entries.
bool ReadNumberArray(const Value& value, float* out, std::size_t count, const char* const* names, ReadContext& ctx)
{
    if (value.is_array()) {
        if (value.size() != count) {
            ctx.Error("expected " + std::to_string(count) + " numbers, found " + std::to_string(value.size()));
            return false;
        }
        for (std::size_t i = 0; i < count; ++i)
            if (!ReadFloat(value[i], out[i], ctx)) return false;
        return true;
    }
    if (value.is_object()) {
        for (std::size_t i = 0; i < count; ++i) {
            auto it = value.find(names[i]);
            if (it != value.end() && !ReadFloat(*it, out[i], ctx)) return false;
        }
        return true;
    }
    ctx.Error("expected a list of numbers, found " + TypeNameOf(value));
    return false;
}

void WriteNumberArray(Value& value, const float* in, std::size_t count)
{
    value = Value::array();
    for (std::size_t i = 0; i < count; ++i) value.push_back(in[i]);
}

ObjectPtr CreatePolymorphic(const Value& value, TypeId base, ReadContext& ctx)
{
    // The caller must have made sure that the value is an object with a "$type" member; the const
    // look-up does not handle a missing one.
    if (!value["$type"].is_string()) {
        ctx.Error("\"$type\" must be a text");
        return nullptr;
    }
    std::string name = value["$type"].get<std::string>();
    TypeId type = FindType(name);
    if (!type) {
        ctx.Error("unknown \"$type\" '" + name + "'");
        return nullptr;
    }
    ObjectPtr made = type->CreateInstance();
    if (!made) {
        ctx.Error("'" + name + "' cannot be created (no public parameterless constructor)");
        return nullptr;
    }
    // Checked before any field is read, so the reader of a wrong type never runs. A null base, or
    // one that is not polymorphic, skips the test.
    if (base && base->IsPolymorphic() && !base->IsInstance(made.get())) {
        ctx.Error("'" + name + "' is not a " + base->FullName());
        return nullptr;
    }
    // Errors in the fields do not turn the result into null: the object is returned half filled,
    // and the caller learns of them from the context.
    ReadRegistered(*made, value, ctx);
    return made;
}

void ReadRegistered(Object& target, const Value& value, ReadContext& ctx)
{
    // The reader is chosen by the type the object itself reports, not by the Object reference
    // passed in.
    TypeId type = target.GetType();
    const auto* jt = type->Extension<JsonType>();
    if (!jt || !jt->read) {
        ctx.Error("'" + type->FullName() + "' has no content reader (register it with BRIM_RECORD)");
        return;
    }
    jt->read(target, value, ctx);
}

void WriteRegistered(const Object& source, Value& value, WriteContext& ctx, bool withType)
{
    TypeId type = source.GetType();
    value = Value::object();
    if (withType) value["$type"] = type->FullName();
    const auto* jt = type->Extension<JsonType>();
    // A type without a writer is no error here, unlike in ReadRegistered: it yields an object that
    // holds at most "$type".
    if (jt && jt->write) jt->write(source, value, ctx);
}

void ReadCurve(const Value& value, AnimationCurve& out, ReadContext& ctx)
{
    // {"keys": [[time, value, inTangent, outTangent], ...], "preWrapMode": n, "postWrapMode": n}
    // or the bare list of keys.
    const Value* keys = &value;
    if (value.is_object()) {
        auto it = value.find("keys");
        if (it == value.end()) {
            ctx.Error("a curve needs \"keys\"");
            return;
        }
        keys = &*it;
    }
    if (!keys->is_array()) {
        ctx.Error("curve keys must be a list");
        return;
    }
    // Keys are gathered here first, so a bad one returns before `out` is touched.
    std::vector<Keyframe> frames;
    for (const auto& k : *keys) {
        float f[4] = {0, 0, 0, 0};
        static const char* const names[] = {"time", "value", "inTangent", "outTangent"};
        // A pair [time, value] leaves both tangents at 0. Any other length goes on to
        // ReadNumberArray, so a list of three is reported as "expected 4 numbers, found 3"; a key
        // written as an object may omit members, which then are 0 too.
        if (k.is_array() && (k.size() == 2 || k.size() == 4)) {
            for (std::size_t i = 0; i < k.size(); ++i)
                if (!ReadFloat(k[i], f[i], ctx)) return;
        } else if (!ReadNumberArray(k, f, 4, names, ctx)) {
            return;
        }
        frames.emplace_back(f[0], f[1], f[2], f[3]);
    }
    out = AnimationCurve(frames);
    // The bare list has no room for wrap modes; with it, or when a mode is absent or not an
    // integer, the new curve keeps its default.
    if (value.is_object()) {
        if (auto it = value.find("preWrapMode"); it != value.end() && it->is_number_integer())
            out.preWrapMode = static_cast<WrapMode>(it->get<int>());
        if (auto it = value.find("postWrapMode"); it != value.end() && it->is_number_integer())
            out.postWrapMode = static_cast<WrapMode>(it->get<int>());
    }
}

// Uses the object form with four numbers per key whatever form was read, so tangents and wrap
// modes survive a round trip through ReadCurve.
void WriteCurve(Value& value, const AnimationCurve& in)
{
    value = Value::object();
    Value keys = Value::array();
    for (int i = 0; i < in.Length(); ++i) {
        const Keyframe& k = in[i];
        keys.push_back(Value::array({Value(k.time), Value(k.value), Value(k.inTangent), Value(k.outTangent)}));
    }
    value["keys"] = std::move(keys);
    value["preWrapMode"] = static_cast<int>(in.preWrapMode);
    value["postWrapMode"] = static_cast<int>(in.postWrapMode);
}

void ReadGradient(const Value& value, Gradient& out, ReadContext& ctx)
{
    // {"colorKeys": [[r, g, b, time], ...], "alphaKeys": [[alpha, time], ...], "mode": 0}
    if (!value.is_object()) {
        ctx.Error("a gradient must be an object");
        return;
    }
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    if (auto it = value.find("colorKeys"); it != value.end() && it->is_array())
        for (const auto& k : *it) {
            if (!k.is_array() || k.size() != 4) {
                ctx.Error("a colour key is [r, g, b, time]");
                return;
            }
            // The key's own alpha is fixed at 1 because transparency has its separate list of
            // alpha keys.
            colors.emplace_back(Color(k[0].get<float>(), k[1].get<float>(), k[2].get<float>(), 1.0f), k[3].get<float>());
        }
    if (auto it = value.find("alphaKeys"); it != value.end() && it->is_array())
        for (const auto& k : *it) {
            if (!k.is_array() || k.size() != 2) {
                ctx.Error("an alpha key is [alpha, time]");
                return;
            }
            alphas.emplace_back(k[0].get<float>(), k[1].get<float>());
        }
    // Reached only when every key had the right length; a key list that is absent or not a list
    // arrives here empty.
    out.SetKeys(colors, alphas);
    if (auto it = value.find("mode"); it != value.end() && it->is_number_integer())
        out.mode = static_cast<GradientMode>(it->get<int>());
}

void WriteGradient(Value& value, const Gradient& in)
{
    value = Value::object();
    Value colors = Value::array();
    // The alpha of a colour key is not written, which matches the reader setting it to 1.
    for (const auto& k : in.ColorKeys()) colors.push_back(Value::array({Value(k.color.r), Value(k.color.g), Value(k.color.b), Value(k.time)}));
    Value alphas = Value::array();
    for (const auto& k : in.AlphaKeys()) alphas.push_back(Value::array({Value(k.alpha), Value(k.time)}));
    value["colorKeys"] = std::move(colors);
    value["alphaKeys"] = std::move(alphas);
    value["mode"] = static_cast<int>(in.mode);
}

// Only queues the look-up, so a path may name an object that is created later in the same reading.
// When the look-up fails, an error is recorded and `assign` is not called.
void ResolvePath(const std::string& path, TypeId wanted, std::function<void(SceneObject*)> assign, ReadContext& ctx)
{
    // A copy, because ctx.where will have moved on to other fields by the time the queue runs.
    std::string where = ctx.where;
    ReadContext* context = &ctx;
    // The entry keeps the address of the context, so ctx must stay alive and in place until the
    // queue has run. The path is copied, as the caller's string may be gone by then.
    ctx.deferred.push_back([path, wanted, assign = std::move(assign), where, context] {
        // Read when the entry runs, not when it is queued, so the root may be set after the
        // reference was read.
        GameObject* root = context->prefabRoot;
        if (!root) {
            context->Error("{\"$path\"} is only valid inside a prefab or scene");
            return;
        }
        Transform* t = path.empty() ? root->GetTransform() : root->GetTransform()->Find(path);
        std::string saved = context->where;
        // Errors below should name the field that holds the reference; the saved place is put back
        // on both ways out from here.
        context->where = where;
        if (!t) {
            context->Error("no object at path '" + path + "'");
            context->where = saved;
            return;
        }
        GameObject* go = t->GetGameObject();
        // A GameObject is handed over directly; any other wanted type is searched for among the
        // object's components, and the first match in their order wins.
        if (wanted == TypeOf<GameObject>()) {
            assign(go);
        } else {
            Component* found = nullptr;
            for (const auto& c : go->Components())
                if (wanted->IsInstance(c.get())) {
                    found = c.get();
                    break;
                }
            if (!found) context->Error("the object at '" + path + "' has no " + wanted->FullName());
            else assign(found);
        }
        context->where = saved;
    });
}

} // namespace detail

} // namespace Engine::Json
