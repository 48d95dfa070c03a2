/*
 * Keeps a table of typed values in memory and exchanges it whole, as one JSON object, with a Java
 * class. Initialize must succeed first: it registers the two answer proxies and sets the flag that
 * IsAuthenticated checks before a save, load or delete goes out. Each save and load is followed by
 * a wait on its own gate, so either the native answer or the time-out reaches the handlers, which
 * update the table and raise the signals. A failed save leads into a load, whose answer replaces
 * the table.
 */
#include "platform/games/SavedGamesGpgs.h"

#include "engine/core/NumberText.h"
#include "framework/common/CustomDebug.h"
#include "framework/common/SerializedValues.h"
#include "platform/games/internal/GpgsAnswers.h"
#include "platform/native/ZuAndroidJavaSingletone.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace ZunKit {

using Corvel::CustomDebug;
using Engine::DateTime;
using Engine::Json::Value;

namespace {

// The value's kind by the platform's type names, for error messages.
std::string KindName(const SavedGameValue& value)
{
    // Indexed by the variant's position, so the order must follow the alternatives of
    // SavedGameValue: a DateTime is at index 6 and gives "DateTime". The first and last entries,
    // JSON null and other JSON, share "Object".
    static const char* const names[] = {"Object", "Boolean", "Int32", "Int64", "Single", "Double", "DateTime", "String", "Object"};
    return names[value.index()];
}

[[noreturn]] void ThrowInvalidCast(const SavedGameValue& from, const char* to)
{
    throw Corvel::InvalidCastException("Invalid cast from '" + KindName(from) + "' to '" + to + "'.");
}

[[noreturn]] void ThrowOverflow(const char* to)
{
    throw std::overflow_error(std::string("Value was either too large or too small for ") + to + ".");
}

// A number or a boolean as a double; nullopt for the other kinds.
std::optional<double> NumberOf(const SavedGameValue& value)
{
    if (const auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    // A double holds whole numbers exactly only up to 2^53: 9007199254740993 becomes
    // 9007199254740992. GetInt therefore handles Int64 before it comes here.
    if (const auto* l = std::get_if<std::int64_t>(&value)) return static_cast<double>(*l);
    if (const auto* f = std::get_if<float>(&value)) return *f;
    if (const auto* d = std::get_if<double>(&value)) return *d;
    return std::nullopt;
}

// The float 0.1f is written as 0.1, where widening it would give 0.10000000149011612. A float that
// is not finite becomes null, so after a load its getter gives the default.
Value ToJson(const SavedGameValue& value)
{
    return std::visit(
        [](const auto& v) -> Value {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) return nullptr;
            // The float's own shortest text, not the digits of its widened double.
            else if constexpr (std::is_same_v<V, float>)
                return std::isfinite(v) ? Value(Engine::Invariant::ParseDouble(Engine::Invariant::ToString(v))) : Value();
            else if constexpr (std::is_same_v<V, DateTime>) return v.ToIso8601();
            else return v;
        },
        value);
}

SavedGameValue FromJson(const Value& json)
{
    switch (json.type()) {
    case Value::value_t::null: return std::monostate{};
    case Value::value_t::boolean: return json.get<bool>();
    case Value::value_t::number_integer: return json.get<std::int64_t>();
    case Value::value_t::number_unsigned:
        // Up to 9223372036854775807 the number fits an Int64; 9223372036854775808 is kept as a
        // double, as a cast would turn it negative.
        if (json.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return json.get<std::int64_t>();
        return static_cast<double>(json.get<std::uint64_t>());
    case Value::value_t::number_float: return json.get<double>();
    case Value::value_t::string: {
        DateTime date;
        // JSON has no date kind and dates are saved as text, so a string that parses as a date
        // comes back as a DateTime, even if SetString stored it.
        if (DateTime::TryParseIso8601(json.get_ref<const std::string&>(), date)) return date;
        return json.get<std::string>();
    }
    // Arrays and objects stay as raw JSON, so the next Save writes them back although the typed
    // getters do not convert them.
    default: return json;
    }
}

} // namespace

class SavedGamesGpgs::ActualJavaClassHandle final : public IJavaClassHandle {
public:
    // The facade's type argument: the class lives in the package of ZuSocialGPGS.
    struct ZuSavedGamesGPGS {
        static constexpr std::string_view TypeName = "ZuSavedGamesGPGS";
        static constexpr std::string_view ClassPath = JavaClassName;
    };
    void CallStatic(const std::string& methodName, const Engine::Sdk::JavaArgs& args) override
    {
        ZuAndroidJavaSingletone<ZuSavedGamesGPGS>::CallStatic(methodName, args);
    }
};

SavedGamesGpgs::SavedGamesGpgs(std::shared_ptr<ISocialGpgs> socialGpgs)
    : socialGpgs_(std::move(socialGpgs)),
      saveAnswers_(std::make_shared<Internal::AnswerGate>(MethodSaveGameProgress, true)),
      loadAnswers_(std::make_shared<Internal::AnswerGate>(MethodLoadGameProgress, true))
{
}

SavedGamesGpgs::~SavedGamesGpgs() = default;

SavedGamesGpgs::IJavaClassHandle& SavedGamesGpgs::JavaClass()
{
    if (!javaClassHandle_) javaClassHandle_ = std::make_unique<ActualJavaClassHandle>();
    return *javaClassHandle_;
}

// The answer lambdas hold this weak pointer, so a pending answer does not keep the store alive;
// each one locks it and does nothing once the store is gone. The store must itself be owned by a
// shared_ptr.
std::weak_ptr<SavedGamesGpgs> SavedGamesGpgs::WeakSelf() { return std::static_pointer_cast<SavedGamesGpgs>(shared_from_this()); }

bool SavedGamesGpgs::IsAuthenticated()
{
    // Permissions are asked for on every call rather than remembered, so losing one stops the
    // native calls from then on.
    return isInitialized_ && socialGpgs_ && socialGpgs_->HasPermission(GooglePermission::DriveAppFolder) &&
           socialGpgs_->HasPermission(GooglePermission::GamesLite);
}

// Runs in one pass when the player is already signed in. Otherwise it starts the sign-in and is
// entered again from the answer, so on that path MethodInit is called twice. Once the flag is set,
// further calls return at once and the proxies are registered a single time.
void SavedGamesGpgs::Initialize()
{
    if (isInitialized_) return;
    JavaClass().CallStatic(MethodInit, {});
    auto user = socialGpgs_ ? socialGpgs_->LocalUser() : nullptr;
    if (user && user->Authenticated()) {
        CustomDebug::Log("SavedGamesGpgs initialized.");
        isInitialized_ = true;
        auto saved = ZuAndroidJavaCallback::ProxyCallback<bool>(
            [weak = WeakSelf()](bool success) {
                auto self = weak.lock();
                // Take is asked before the handler runs, so an answer arriving after its request
                // has timed out is dropped.
                if (self && self->saveAnswers_->Take()) self->OnGameProgressSaved(success);
            },
            0);
        auto loaded = ZuAndroidJavaCallback::ProxyCallback<std::string>(
            [weak = WeakSelf()](const std::string& json) {
                auto self = weak.lock();
                if (self && self->loadAnswers_->Take()) self->OnJsonGameProgressLoaded(json);
            },
            0);
        JavaClass().CallStatic(MethodSetCallbacks, {saved, loaded});
        return;
    }
    CustomDebug::Log("Try authenticate for initialize SavedGamesGpgs");
    if (!user) return;
    user->Authenticate([weak = WeakSelf()](bool success) {
        // A failed sign-in leaves the store uninitialised and raises no signal; a later Initialize
        // can try again.
        if (auto self = weak.lock(); self && success) self->Initialize();
    });
}

// ---------------------------------------------------------------- the table

void SavedGamesGpgs::Set(const std::string& key, SavedGameValue value, bool shouldSaveImmediately)
{
    // Replaces both the value and its kind: a key that held a text holds an Int32 after SetInt.
    gameProgress_[key] = std::move(value);
    if (shouldSaveImmediately) Save();
}

// The type of the parameter picks the variant's alternative, so each setter keeps its own kind
// until a save and load turns an Int32 into an Int64 and a float into a double.
void SavedGamesGpgs::SetBool(const std::string& key, bool value, bool save) { Set(key, value, save); }
void SavedGamesGpgs::SetFloat(const std::string& key, float value, bool save) { Set(key, value, save); }
void SavedGamesGpgs::SetDouble(const std::string& key, double value, bool save) { Set(key, value, save); }
void SavedGamesGpgs::SetInt(const std::string& key, std::int32_t value, bool save) { Set(key, value, save); }
void SavedGamesGpgs::SetDateTime(const std::string& key, DateTime value, bool save) { Set(key, value, save); }
void SavedGamesGpgs::SetString(const std::string& key, std::string value, bool save) { Set(key, std::move(value), save); }

// The pointer leads into the map, so it must not be used after the key is erased or the table
// cleared.
const SavedGameValue* SavedGamesGpgs::Find(const std::string& key) const
{
    auto it = gameProgress_.find(key);
    return it == gameProgress_.end() ? nullptr : &it->second;
}

bool SavedGamesGpgs::GetBool(const std::string& key, bool defaultValue)
{
    const SavedGameValue* value = Find(key);
    if (!value) return defaultValue;
    // Dates are refused before the conversion, because NumberOf gives nullopt for them and they
    // would otherwise quietly yield the default, as texts do.
    if (std::holds_alternative<DateTime>(*value)) ThrowInvalidCast(*value, "Boolean");
    if (const auto* b = std::get_if<bool>(value)) return *b;
    if (auto number = NumberOf(*value)) return *number != 0;
    return defaultValue;
}

std::int32_t SavedGamesGpgs::GetInt(const std::string& key, std::int32_t defaultValue)
{
    const SavedGameValue* value = Find(key);
    if (!value) return defaultValue;
    if (std::holds_alternative<DateTime>(*value)) ThrowInvalidCast(*value, "Int32");
    if (const auto* i = std::get_if<std::int32_t>(value)) return *i;
    if (const auto* l = std::get_if<std::int64_t>(value)) {
        // Compared as 64-bit integers, without a detour through double: 2147483647 passes and
        // 2147483648 throws.
        if (*l < std::numeric_limits<std::int32_t>::min() || *l > std::numeric_limits<std::int32_t>::max()) ThrowOverflow("an Int32");
        return static_cast<std::int32_t>(*l);
    }
    auto number = NumberOf(*value);
    if (!number) return defaultValue;
    // Halves go to the even neighbour (the process keeps the default rounding mode).
    const double rounded = std::nearbyint(*number);
    // The negated form also catches NaN, which fails both comparisons. The range is checked after
    // rounding: 2.5 gives 2, 3.5 gives 4, and 2147483647.5 rounds up to 2147483648 and throws.
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() && rounded <= std::numeric_limits<std::int32_t>::max()))
        ThrowOverflow("an Int32");
    return static_cast<std::int32_t>(rounded);
}

float SavedGamesGpgs::GetFloat(const std::string& key, float defaultValue)
{
    const SavedGameValue* value = Find(key);
    if (!value) return defaultValue;
    if (std::holds_alternative<DateTime>(*value)) ThrowInvalidCast(*value, "Single");
    if (const auto* f = std::get_if<float>(value)) return *f;
    auto number = NumberOf(*value);
    if (!number) return defaultValue;
    // Only finite numbers can overflow: 1e39 throws, while an infinity or NaN passes through as a
    // float.
    if (std::isfinite(*number) && std::fabs(*number) > FLT_MAX) ThrowOverflow("a Single");
    return static_cast<float>(*number);
}

double SavedGamesGpgs::GetDouble(const std::string& key, double defaultValue)
{
    const SavedGameValue* value = Find(key);
    if (!value) return defaultValue;
    if (std::holds_alternative<DateTime>(*value)) ThrowInvalidCast(*value, "Double");
    // A stored float is widened as it is, so 0.1f reads back as 0.10000000149011612.
    return NumberOf(*value).value_or(defaultValue);
}

DateTime SavedGamesGpgs::GetDateTime(const std::string& key, DateTime defaultValue)
{
    const SavedGameValue* value = Find(key);
    if (!value) return defaultValue;
    if (const auto* date = std::get_if<DateTime>(value)) return *date;
    // Numbers and booleans throw, while null, texts and other JSON give the default.
    if (NumberOf(*value)) ThrowInvalidCast(*value, "DateTime");
    return defaultValue;
}

std::string SavedGamesGpgs::GetString(const std::string& key, std::string defaultValue)
{
    const SavedGameValue* value = Find(key);
    if (!value) return defaultValue;
    return std::visit(
        [&](const auto& v) -> std::string {
            using V = std::decay_t<decltype(v)>;
            // The bool branch must come before the arithmetic one, since bool is an arithmetic
            // type too and would otherwise be handled as a number. Null and raw JSON fall through
            // to the default.
            if constexpr (std::is_same_v<V, std::string>) return v;
            else if constexpr (std::is_same_v<V, bool>) return v ? "True" : "False";
            else if constexpr (std::is_arithmetic_v<V>) return Engine::Invariant::ToString(v);
            else if constexpr (std::is_same_v<V, DateTime>) return v.ToString();
            else return defaultValue;
        },
        *value);
}

void SavedGamesGpgs::DeleteKey(const std::string& key)
{
    // Deleting a missing key changes nothing, so it costs no native call.
    if (gameProgress_.erase(key) > 0) Save();
}

void SavedGamesGpgs::DeleteAll()
{
    if (gameProgress_.empty()) return;
    gameProgress_.clear();
    Save();
}

std::string SavedGamesGpgs::GameProgressJson() const
{
    // Starting from an object makes an empty table an empty JSON object rather than null; on load
    // the former counts as a saved game and the latter as none.
    Value json = Value::object();
    for (const auto& [key, value] : gameProgress_) json[key] = ToJson(value);
    return Engine::Json::Dump(json);
}

// ---------------------------------------------------------------- the native side

void SavedGamesGpgs::Save()
{
    // Returns without a signal, so a caller waiting for OnProgressSaved hears nothing; the table
    // keeps its values for a later Save.
    if (!IsAuthenticated()) return;
    const std::string json = GameProgressJson();
    CustomDebug::Log("Save GameProgress " + json);
    JavaClass().CallStatic(MethodSaveGameProgress, {json});
    saveAnswers_->Await([weak = WeakSelf()] {
        // A time-out takes the same path as a native failure, including the new load.
        if (auto self = weak.lock()) self->OnGameProgressSaved(false);
    });
}

void SavedGamesGpgs::LoadGameProgress()
{
    if (!IsAuthenticated()) return;
    CustomDebug::Log("Load GameProgress");
    JavaClass().CallStatic(MethodLoadGameProgress, {});
    // Nothing came: the table stays as it is.
    loadAnswers_->Await([weak = WeakSelf()] {
        // Raises the signal alone, leaving isLoaded_ as it was too.
        if (auto self = weak.lock()) self->onProgressLoad_.Emit(false);
    });
}

void SavedGamesGpgs::DeleteGameProgress()
{
    if (!IsAuthenticated()) return;
    CustomDebug::Log("Delete GameProgress");
    // Only the stored copy is addressed: the table in memory stays, and a later Save would write
    // it again.
    JavaClass().CallStatic(MethodDeleteGameProgress, {});
}

void SavedGamesGpgs::OnGameProgressSaved(bool success)
{
    CustomDebug::Log(std::string("Gpgs: game progress saved ") + (success ? "True" : "False"));
    if (!success) {
        isLoaded_ = false;
        // The load is requested before the listeners hear of the failure. When its answer comes,
        // it replaces the table, and the values that could not be saved go with it.
        LoadGameProgress();
    }
    onProgressSaved_.Emit(success);
}

void SavedGamesGpgs::OnJsonGameProgressLoaded(const std::string& json)
{
    CustomDebug::Log("Gpgs: json game progress loaded " + json);
    isLoaded_ = false;
    // Cleared before reading, so keys absent from the answer do not survive from the old table.
    gameProgress_.clear();
    // An empty text fails without being parsed. Inside, JSON null returns false quietly, while
    // broken JSON or another kind such as an array throws, which ReadAnswer turns into false.
    const bool loaded = !json.empty() && Internal::ReadAnswer(
                                             MethodLoadGameProgress,
                                             [&] {
                                                 Value root;
                                                 std::string error;
                                                 if (!Engine::Json::Parse(json, root, error)) throw std::runtime_error(error);
                                                 if (root.is_null()) return false;
                                                 if (!root.is_object())
                                                     throw std::runtime_error("expected an object, found " +
                                                                              Engine::Json::detail::TypeNameOf(root));
                                                 for (const auto& [key, value] : root.items()) gameProgress_[key] = FromJson(value);
                                                 return true;
                                             },
                                             false);
    if (!loaded) {
        // An error partway through the entries can leave some of them stored, so the table is
        // emptied again.
        gameProgress_.clear();
        onProgressLoad_.Emit(false);
        return;
    }
    onProgressLoad_.Emit(true);
    // Set after the signal, so a listener that asks IsLoaded while it is being raised still gets
    // false.
    isLoaded_ = true;
}

} // namespace ZunKit
