/*
 * Holds values by kind or as JSON text, and reads, compares and writes object fields through
 * per-type tables. SerializedValue keeps one member per kind and lets parameterType choose among
 * them. JSONSerializedValue pairs a live value with its text, using the codec registered under its
 * type name. SerializeUtility::Add fills the field tables, which must happen before look-ups;
 * DiffFields then turns differing marked fields into SerializedField entries, and ApplyValue
 * writes such an entry to an object.
 */
#include "framework/common/SerializedValues.h"

#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"

#include <algorithm>

namespace Corvel {

// ---------------------------------------------------------------- SerializedValue

const std::unordered_map<Engine::TypeId, SerializedType>& SerializedValue::TypeDict()
{
    // Look-up is by exact type: a subclass of Engine::Object is not found under Engine::Object, so
    // callers pass the base type itself. Enums share the integer kind, so the kind alone cannot
    // tell them from int.
    static const std::unordered_map<Engine::TypeId, SerializedType> dict{
        {Engine::TypeOf<bool>(), SerializedType::Boolean},
        {Engine::TypeOf<int>(), SerializedType::Integer},
        {Engine::TypeOf<float>(), SerializedType::Float},
        {Engine::TypeOf<std::string>(), SerializedType::String},
        {Engine::TypeOf<Engine::Object>(), SerializedType::ObjectReference},
        {Engine::TypeOf<Engine::Vector2>(), SerializedType::Vector2},
        {Engine::TypeOf<Engine::Vector3>(), SerializedType::Vector3},
        {Engine::TypeOf<EnumType>(), SerializedType::Integer},
    };
    return dict;
}

SerializedType SerializedValue::KindOf(Engine::TypeId type)
{
    const auto& dict = TypeDict();
    auto it = dict.find(type);
    if (it == dict.end())
        throw Engine::KeyNotFoundException("The given key '" + (type ? type->FullName() : std::string("null")) +
                                           "' was not present in the dictionary.");
    return it->second;
}

SerializedValue::SerializedValue(Engine::TypeId pType, std::string name) : parameterName(std::move(name))
{
    SetParameterType(pType);
}

// An unsupported type throws before the assignment, so the old kind stays. Stored values are not
// cleared: after switching from int to float and back, the earlier int is returned again.
void SerializedValue::SetParameterType(Engine::TypeId pType) { parameterType = KindOf(pType); }

SerializedVariant SerializedValue::Value() const
{
    switch (parameterType) {
    case SerializedType::Boolean: return boolValue;
    case SerializedType::Integer: return intValue;
    case SerializedType::Float: return floatValue;
    case SerializedType::String: return stringValue;
    case SerializedType::ObjectReference: return objectValue;
    case SerializedType::Vector2: return vector2Value;
    case SerializedType::Vector3: return vector3Value;
    default: return std::monostate{};
    }
}

void SerializedValue::SetValue(const SerializedVariant& value)
{
    auto take = [&value]<class T>(T& field) {
        // The variant must hold exactly the member's type, with no conversion: an int 3 given to a
        // Float value throws. The check precedes the assignment, so the old value survives.
        const T* v = std::get_if<T>(&value);
        if (!v) throw InvalidCastException();
        field = *v;
    };
    switch (parameterType) {
    case SerializedType::Boolean: take(boolValue); break;
    case SerializedType::Integer: take(intValue); break;
    case SerializedType::Float: take(floatValue); break;
    case SerializedType::String: take(stringValue); break;
    case SerializedType::ObjectReference: take(objectValue); break;
    case SerializedType::Vector2: take(vector2Value); break;
    case SerializedType::Vector3: take(vector3Value); break;
    default: break; // kinds without a value field keep nothing
    }
}

// ---------------------------------------------------------------- JSONSerializedValue

std::unordered_map<std::string, JSONSerializedValue::Codec>& JSONSerializedValue::Codecs()
{
    static std::unordered_map<std::string, Codec> codecs = [] {
        std::unordered_map<std::string, Codec> made;
        Codec general;
        // The general type carries a Json::Value as it is; a value of another C++ type stored
        // under this name makes the cast throw std::bad_any_cast.
        general.write = [](const std::any& v) { return std::any_cast<const Engine::Json::Value&>(v); };
        general.read = [](const Engine::Json::Value& in, std::any& out) {
            out = in;
            return true;
        };
        made[GeneralObjectType] = std::move(general);
        return made;
    }();
    return codecs;
}

void JSONSerializedValue::Set(std::any value, std::string typeName)
{
    value_ = std::move(value);
    type = std::move(typeName);
    auto it = Codecs().find(type);
    // A type name without a codec still keeps the live value, but its text becomes empty, so
    // nothing can be restored from it later.
    json = it == Codecs().end() ? std::string() : Engine::Json::Dump(it->second.write(value_));
}

void JSONSerializedValue::ClearValue()
{
    value_.reset();
    type.clear();
    json.clear();
}

void JSONSerializedValue::OnBeforeSerialize()
{
    // Without a live value the existing text is left alone, so text that could not be read on
    // loading is not wiped by the next save.
    if (!value_.has_value()) return;
    auto it = Codecs().find(type);
    if (it != Codecs().end()) json = Engine::Json::Dump(it->second.write(value_));
}

void JSONSerializedValue::OnAfterDeserialize()
{
    if (json.empty()) return;
    const std::string typeName = type.empty() ? std::string(GeneralObjectType) : type;
    auto it = Codecs().find(typeName);
    if (it == Codecs().end()) {
        CustomDebug::LogError("[JSONSerializedValue] OnAfterDeserialize: unknown type '" + typeName + "'");
        return;
    }
    Engine::Json::Value parsed;
    std::string error;
    std::any read;
    // The codec runs only on text that parsed. If the codec refuses it, error is empty and the
    // message ends at the type name. Either failure leaves value, type and text as they were.
    if (!Engine::Json::Parse(json, parsed, error) || !it->second.read(parsed, read)) {
        CustomDebug::LogError("[JSONSerializedValue] OnAfterDeserialize: the text is no " + typeName +
                              (error.empty() ? std::string() : ": " + error));
        return;
    }
    // Set also writes the text again from the value, and an empty type name is now stored as the
    // general one.
    Set(std::move(read), typeName);
}

// ---------------------------------------------------------------- fields

namespace {

std::unordered_map<Engine::TypeId, std::vector<FieldInfo>>& FieldTables()
{
    // Look-ups hand out pointers into these vectors, so a later Add for the same type can make
    // them dangle when its vector grows.
    static std::unordered_map<Engine::TypeId, std::vector<FieldInfo>> tables;
    return tables;
}

const std::vector<FieldInfo>* DeclaredFields(Engine::TypeId type)
{
    auto& tables = FieldTables();
    auto it = tables.find(type);
    return it == tables.end() ? nullptr : &it->second;
}

std::string TextForm(const Engine::Json::Value& value)
{
    // A string is logged bare, since Dump would put it in quotes.
    return value.is_string() ? value.get<std::string>() : Engine::Json::Dump(value);
}

} // namespace

bool FieldInfo::HasMarker(Engine::TypeId marker) const
{
    // A marker derived from the requested one counts too.
    return std::any_of(options.markers.begin(), options.markers.end(),
                       [marker](Engine::TypeId m) { return m == marker || (m && m->IsAssignableTo(marker)); });
}

bool FieldInfo::Matches(BindingFlags flags) const
{
    if (!HasFlag(flags, BindingFlags::Instance)) return false;
    return options.isPublic ? HasFlag(flags, BindingFlags::Public) : HasFlag(flags, BindingFlags::NonPublic);
}

void SerializeUtility::Add(FieldInfo info)
{
    auto& fields = FieldTables()[info.declaringType];
    auto same = std::find_if(fields.begin(), fields.end(), [&](const FieldInfo& f) { return f.name == info.name; });
    // Registering a name again for the same type replaces the entry in place, so the field order
    // stays and no duplicate arises.
    if (same != fields.end()) *same = std::move(info);
    else fields.push_back(std::move(info));
}

const FieldInfo* SerializeUtility::GetDeepField(Engine::TypeId type, std::string_view name, BindingFlags flags)
{
    // The most derived match wins. A field whose visibility does not fit the flags does not hide a
    // base field of the same name; the search goes on to it.
    for (Engine::TypeId t = type; t; t = t->BaseType()) {
        if (const auto* fields = DeclaredFields(t))
            for (const FieldInfo& f : *fields)
                if (f.name == name && f.Matches(flags)) return &f;
    }
    return nullptr;
}

std::vector<const FieldInfo*> SerializeUtility::GetDeepFields(Engine::TypeId type, BindingFlags flags)
{
    std::vector<const FieldInfo*> out;
    // Fields come out derived type first, then each base, in order of registration within a type.
    // A name declared at two levels appears twice.
    for (Engine::TypeId t = type; t; t = t->BaseType()) {
        if (const auto* fields = DeclaredFields(t))
            for (const FieldInfo& f : *fields)
                if (f.Matches(flags) && !f.options.nonSerialized) out.push_back(&f);
    }
    return out;
}

Engine::Json::Value SerializeUtility::FindFields(const Engine::Object& engineObject, Engine::TypeId attribute)
{
    Engine::Json::Value found = Engine::Json::Value::object();
    if (!attribute) return found;
    for (const FieldInfo* f : GetDeepFields(engineObject.GetType(), BindingFlags::Default)) {
        if (!f->HasMarker(attribute)) continue;
        // Happens when a type and one of its bases both declare a marked field of this name; one
        // JSON key cannot hold both.
        if (found.contains(f->name))
            throw Engine::ArgumentException("An item with the same key has already been added. Key: " + f->name);
        found[f->name] = f->get(engineObject);
    }
    return found;
}

std::vector<SerializedField> SerializeUtility::DiffFields(const Engine::Object& original, const Engine::Object& instance,
                                                         Engine::TypeId attribute)
{
    const Engine::Json::Value instanceFields = FindFields(instance, attribute);
    const Engine::Json::Value originalFields = FindFields(original, attribute);
    std::vector<SerializedField> diff;
    for (auto it = instanceFields.begin(); it != instanceFields.end(); ++it) {
        auto other = originalFields.find(it.key());
        // Only names found in both objects are compared; a field that just one of them has is left
        // out.
        if (other == originalFields.end()) continue;
        if (Engine::Json::Dump(it.value()) == Engine::Json::Dump(*other)) continue;
        // The entry keeps the instance's side: with 10 in the original and 12 in the instance it
        // stores "12", so applying it to the original brings it to the instance's value.
        diff.emplace_back(it.key(), Engine::Json::Dump(it.value()));
        CustomDebug::Log(it.key() + " : " + TextForm(it.value()));
    }
    return diff;
}

void SerializedField::ApplyValue(Engine::Object* obj) const
{
    if (!obj) return;
    // The flags match those FindFields uses, so a field reported by DiffFields can be found again.
    // An unknown field or unreadable text leaves the object unchanged, without an error.
    const FieldInfo* info = SerializeUtility::GetDeepField(obj->GetType(), field, BindingFlags::Default);
    if (!info) return;
    Engine::Json::Value parsed;
    std::string error;
    if (!Engine::Json::Parse(jsonValue, parsed, error)) return;
    info->set(*obj, parsed);
}

} // namespace Corvel
