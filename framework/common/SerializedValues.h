// Values that editor-set assets keep, and comparing and copying marked fields between
// two objects:
//   SerializedValue      one named parameter of a fixed set of kinds, in kind fields
//   JSONSerializedValue  a value of any registered type kept as JSON text plus its type name
//   SerializedField      one field name with its value as JSON text, applied back onto an object
//   SerializeUtility     field look-up over a class and its base classes, and the field diff
//
// Classes expose their fields to the utility once, by name, with their markers:
//
//   SerializeUtility::Describe<Mover>()
//       .Field("speed", &Mover::speed, {.markers = {TypeOf<TunedAttribute>()}})
//       .Field("cache", &Mover::cache, {.isPublic = false, .nonSerialized = true});
//
// The base-class chain is the type registry's (BRIM_TYPE(..., .Base<B>())).
#pragma once

#include "engine/content/Json.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/types/Object.h"
#include "engine/types/TypeRegistry.h"

#include <any>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Corvel {
// The general enumeration type (any enumeration stored by its integer).
struct EnumType {};
} // namespace Corvel

namespace Engine {
template <>
struct TypeDescription<Corvel::EnumType> {
    static constexpr bool kDescribed = true;
    static void Describe(TypeInfo& info) { TypeInfoAccess::SetNames(info, "System", "Enum", "mscorlib"); }
};
} // namespace Engine

namespace Corvel {

enum class SerializedType : int {
    Boolean = 1,
    Integer = 2,
    Float = 3,
    String = 4,
    ObjectReference = 5,
    Vector2 = 6,
    Vector3 = 7,
    Vector4 = 8,
    Rect = 9,
    AnimationCurve = 10,
    Bounds = 11,
    Gradient = 12,
    Quaternion = 13,
    Generic = 14,
};

class InvalidCastException : public std::logic_error {
public:
    explicit InvalidCastException(const std::string& message = "Specified cast is not valid.") : std::logic_error(message) {}
};

// The value of a SerializedValue: nothing, or the value of one of the seven kinds.
using SerializedVariant =
    std::variant<std::monostate, bool, int, float, std::string, Engine::ObjectPtr, Engine::Vector2, Engine::Vector3>;

class SerializedValue {
public:
    bool boolValue = false;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    Engine::ObjectPtr objectValue;
    Engine::Vector2 vector2Value;
    Engine::Vector3 vector3Value;
    SerializedType parameterType = SerializedType::Boolean;
    std::string parameterName;
    BRIM_FIELDS(boolValue, intValue, floatValue, stringValue, objectValue, vector2Value, vector3Value, parameterType, parameterName)

    // bool, int, float, text, engine object, 2 and 3 float vectors, the general enumeration.
    static const std::unordered_map<Engine::TypeId, SerializedType>& TypeDict();

    SerializedValue() = default;
    // The kind from the value's exact type; KeyNotFoundException for a type the table
    // lacks (a specific enumeration, a subclass of the engine object).
    template <class V>
    SerializedValue(const V& value, std::string name) : parameterName(std::move(name))
    {
        parameterType = KindOf(TypeKeyOf<V>());
        SetValue(value);
    }
    SerializedValue(Engine::TypeId pType, std::string name);
    void SetParameterType(Engine::TypeId pType);

    // The field of the kind; nothing for kinds 8 to 14.
    SerializedVariant Value() const;
    // Stores into the field of the kind (kinds 8 to 14 store nothing); a value of
    // another kind is an InvalidCastException.
    void SetValue(const SerializedVariant& value);
    template <class E>
        requires std::is_enum_v<E>
    void SetValue(E value)
    {
        if (parameterType == SerializedType::Integer) intValue = static_cast<int>(value);
        else SetValue(SerializedVariant(static_cast<int>(value)));
    }
    template <class U>
        requires std::is_base_of_v<Engine::Object, U>
    void SetValue(const std::shared_ptr<U>& value)
    {
        SetValue(SerializedVariant(std::static_pointer_cast<Engine::Object>(value)));
    }

private:
    template <class V>
    struct TypeKey {
        static Engine::TypeId Get() { return Engine::TypeOf<V>(); }
    };
    template <class U>
    struct TypeKey<std::shared_ptr<U>> {
        static Engine::TypeId Get() { return Engine::TypeOf<U>(); }
    };
    template <class V>
    static Engine::TypeId TypeKeyOf()
    {
        return TypeKey<V>::Get();
    }
    static SerializedType KindOf(Engine::TypeId type);
};

// A value of any type registered with it, kept as JSON text and the type's full name.
class JSONSerializedValue {
public:
    std::string json;
    std::string type;
    BRIM_FIELDS(json, type)

    // The type name of a JSON value read without a known type.
    static constexpr const char* GeneralObjectType = "System.Object";

    const std::any& Value() const { return value_; }
    template <class T>
    const T* ValueAs() const
    {
        return std::any_cast<T>(&value_);
    }
    // Sets the live value, its type name and its JSON text.
    template <class T>
    void SetValue(const T& value)
    {
        RegisterType<T>();
        Set(std::any(value), Engine::TypeOf<T>()->FullName());
    }
    // Clears the value, the type name and the text.
    void ClearValue();

    // Before the owning asset is saved: the text of the live value.
    void OnBeforeSerialize();
    // After it is loaded: the live value read from the text as its type. Text that
    // cannot be read is logged as an error and leaves no value.
    void OnAfterDeserialize();

    // Makes a type known by its full name for reading and writing.
    template <class T>
    static void RegisterType()
    {
        Codec codec;
        codec.write = [](const std::any& v) {
            Engine::Json::Value out;
            Engine::Json::WriteContext ctx;
            Engine::Json::Write(out, std::any_cast<const T&>(v), ctx);
            return out;
        };
        codec.read = [](const Engine::Json::Value& in, std::any& out) {
            T value{};
            Engine::Json::ReadContext ctx;
            Engine::Json::Read(in, value, ctx);
            if (!ctx.Ok()) return false;
            out = std::move(value);
            return true;
        };
        Codecs()[Engine::TypeOf<T>()->FullName()] = std::move(codec);
    }

private:
    struct Codec {
        std::function<Engine::Json::Value(const std::any&)> write;
        std::function<bool(const Engine::Json::Value&, std::any&)> read;
    };
    static std::unordered_map<std::string, Codec>& Codecs();
    void Set(std::any value, std::string typeName);

    std::any value_;
};

enum class BindingFlags : int { Instance = 4, Public = 16, NonPublic = 32, Default = 4 | 16 | 32 };
constexpr BindingFlags operator|(BindingFlags a, BindingFlags b)
{
    return static_cast<BindingFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(BindingFlags set, BindingFlags flag) { return (static_cast<int>(set) & static_cast<int>(flag)) != 0; }

struct FieldOptions {
    bool isPublic = true;
    // Left out of GetDeepFields (not stored by the serializer).
    bool nonSerialized = false;
    // Marker classes on the field; a marker counts for its base marker classes too.
    std::vector<Engine::TypeId> markers;
};

struct FieldInfo {
    std::string name;
    Engine::TypeId declaringType = nullptr;
    Engine::TypeId fieldType = nullptr;
    FieldOptions options;
    // The field's value as JSON.
    std::function<Engine::Json::Value(const Engine::Object&)> get;
    // Writes a value read from JSON; false (nothing written) when the JSON gives no
    // value of the field's type.
    std::function<bool(Engine::Object&, const Engine::Json::Value&)> set;

    bool HasMarker(Engine::TypeId marker) const;
    bool Matches(BindingFlags flags) const;
};

class SerializedField {
public:
    SerializedField() = default;
    SerializedField(std::string field, std::string jsonValue) : field(std::move(field)), jsonValue(std::move(jsonValue)) {}

    std::string field;
    std::string jsonValue;
    BRIM_FIELDS(field, jsonValue)

    // Reads jsonValue as the field's type and writes it into that field of obj; nothing
    // for no object, an unknown field or a text that gives no value of the field's type.
    void ApplyValue(Engine::Object* obj) const;

    bool operator==(const SerializedField&) const = default;
};

class SerializeUtility {
public:
    template <class T>
    class Describer {
    public:
        template <class F>
        Describer& Field(std::string name, F T::*member, FieldOptions options = {})
        {
            FieldInfo info;
            info.name = std::move(name);
            info.declaringType = Engine::TypeOf<T>();
            info.fieldType = Engine::TypeOf<F>();
            info.options = std::move(options);
            info.get = [member](const Engine::Object& obj) {
                Engine::Json::Value out;
                Engine::Json::WriteContext ctx;
                Engine::Json::Write(out, dynamic_cast<const T&>(obj).*member, ctx);
                return out;
            };
            info.set = [member](Engine::Object& obj, const Engine::Json::Value& in) {
                auto* target = dynamic_cast<T*>(&obj);
                if (!target || in.is_null()) return false;
                F value{};
                Engine::Json::ReadContext ctx;
                Engine::Json::Read(in, value, ctx);
                if (!ctx.Ok()) return false;
                target->*member = std::move(value);
                return true;
            };
            SerializeUtility::Add(std::move(info));
            return *this;
        }
    };

    template <class T>
    static Describer<T> Describe()
    {
        static_assert(std::is_base_of_v<Engine::Object, T>);
        return {};
    }

    // The first field of that name on the class or, failing that, up its base classes.
    static const FieldInfo* GetDeepField(Engine::TypeId type, std::string_view name, BindingFlags flags = BindingFlags::Default);
    // The class's fields, then its base class's, and so on; not-serialized ones left out.
    static std::vector<const FieldInfo*> GetDeepFields(Engine::TypeId type, BindingFlags flags = BindingFlags::Default);
    // Name -> current value (JSON, in field order) of the fields that carry the marker;
    // empty for no marker. A marked name found twice up the chain is an ArgumentException.
    static Engine::Json::Value FindFields(const Engine::Object& engineObject, Engine::TypeId attribute);
    // The marked fields whose JSON differs between the two objects, with the instance's
    // value; each is logged as "name : value".
    static std::vector<SerializedField> DiffFields(const Engine::Object& original, const Engine::Object& instance,
                                                   Engine::TypeId attribute);

private:
    static void Add(FieldInfo info);
};

} // namespace Corvel
