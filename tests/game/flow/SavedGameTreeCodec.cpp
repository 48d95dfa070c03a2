// The saved game's JSON written and read through a document tree (Engine::Json::Value), as
// the game did before it wrote and read the text as it goes: the reference the streaming
// writer and reader are held to, byte for byte and answer for answer.
#include "tests/game/flow/SavedGameTreeCodec.h"

#include "engine/log/Excerpt.h"
#include "game/flow/JsonCustomResolver.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <type_traits>

namespace BrimTest::TreeCodec {

using namespace Brimrock::Flow;
namespace Data = Brimrock::Data;
using Engine::Json::Value;

namespace {

// Writes a saved game record as compact JSON through a document tree, and reads such a tree back
// into a record. On the way out, TreeGameDataToJson gathers the values the small builders make and
// dumps them once. On the way in, TreeDecodeJson parses the text and hands the tree to
// TreeGameDataFromJson, which runs a single Reader over it. Reader's steps return false up the
// chain at the first error, while damage that can be read past piles up in a separate list. The
// member names on the two sides must stay the same.
Value DateValue(const Engine::DateTime& date) { return date.ToIso8601(true); }

// A name changed here but not in Reader::Player would show up there as one unknown member and one
// missing one, and the field would quietly keep its default.
Value PlayerValue(const PlayerVo& p)
{
    Value v = Value::object();
    v["Name"] = p.Name;
    v["CurrencySoft"] = p.CurrencySoft;
    v["CurrencyHard"] = p.CurrencyHard;
    v["CurrentRoom"] = p.CurrentRoom;
    v["CurrentLevel"] = p.CurrentLevel;
    v["CurrentChapter"] = p.CurrentChapter;
    v["CurrentTutorialStep"] = p.CurrentTutorialStep;
    return v;
}

// The settings matter to the shard counts alone; cards and deck are written the same way whatever
// they say.
Value CardsValue(const CardsVo& cards, const JsonSerializerSettings& settings)
{
    Value list = Value::array();
    for (const Data::CardVo& card : cards.Cards) {
        Value c = Value::object();
        c["Id"] = card.Id;
        c["CardId"] = card.CardId;
        c["Level"] = card.Level;
        list.push_back(std::move(c));
    }
    Value deck = Value::array();
    for (std::uint32_t id : cards.Deck) deck.push_back(id);
    // Starts as null and takes the shape WriteJson gives it. Reader::Cards accepts an object or
    // null in this place.
    Value shards;
    Engine::Json::WriteContext ctx = settings.Context();
    cards.ShardsCounts.WriteJson(shards, ctx);
    Value v = Value::object();
    v["Cards"] = std::move(list);
    v["Deck"] = std::move(deck);
    v["ShardsCounts"] = std::move(shards);
    return v;
}

// An empty list is written as [] and not as null, so reading gives back an empty ChestList; null
// would leave the record's Chests pointer as it was.
Value ChestsValue(const ChestList& chests)
{
    Value list = Value::array();
    for (const ChestVo& chest : chests) {
        Value c = Value::object();
        c["Id"] = chest.Id;
        c["Guid"] = chest.Guid.ToString("D");
        c["IsUnlock"] = chest.IsUnlock;
        c["StartUnlockTime"] = DateValue(chest.StartUnlockTime);
        list.push_back(std::move(c));
    }
    return list;
}

// Reading: each step names its place ("PlayerVo.CurrencySoft", "Chests[1].Guid") in the
// first error and stops there. What a damaged copy may still be read past (a member that is
// missing or unknown, a negative amount) is listed in `damage` by its place instead.
class Reader {
public:
    // Empty until the first failure, then fixed: Fail does not overwrite it.
    std::string error;
    std::vector<std::string> damage;

    // Returns false whatever happens, so a check can end in "return Fail(...)" or "test ||
    // Fail(...)". Keeping only the first message means the innermost place is the one reported.
    bool Fail(const std::string& where, const std::string& what)
    {
        if (error.empty()) error = where + ": " + what;
        return false;
    }
    void Damaged(const std::string& where, const std::string& what) { damage.push_back(where + ": " + what); }

    // The member when present; null when missing.
    static const Value* Member(const Value& object, const char* name)
    {
        auto it = object.find(name);
        return it == object.end() ? nullptr : &*it;
    }

    // Every member the writer writes must be there, and nothing else: the packed text has no
    // checksum, so a flipped bit in a name shows only as one member missing and one unknown.
    // (A member that a later version adds is read as optional, since stored copies of the
    // versions before it lack it; every member below has been written since the first one.)
    void Members(const Value& object, const std::string& where, std::initializer_list<const char*> names)
    {
        // Unknown members are listed first, in the tree's order, then missing ones in the order of
        // `names`. With one bit flipped, "Level" in the second card may read "Levdl": that gives
        // an entry for "Levdl" as unknown and another for "CardsVo.Cards[1].Level" as missing.
        for (auto it = object.begin(); it != object.end(); ++it) {
            bool known = false;
            for (const char* name : names) known = known || it.key() == name;
            if (!known) Damaged(where.empty() ? Quoted(it.key()) : where + "." + Quoted(it.key()), "an unknown member");
        }
        // Nothing is set here. The default survives because the steps that follow leave a field
        // untouched when its member is absent.
        for (const char* name : names)
            if (!object.contains(name)) Damaged(Join(where, name), "missing (its default is used)");
    }
    // A hostile name is quoted in short, its control bytes escaped.
    static std::string Quoted(const std::string& name) { return Engine::Excerpt(name); }

    // A list of a kind the game holds only so many of.
    bool Bounded(const Value& list, const std::string& where, std::size_t limit, const char* what)
    {
        // The limit itself still passes. Callers check this before they resize, so an oversized
        // list is refused before room is made for it. It also serves objects, whose size is their
        // number of members.
        if (list.size() <= limit) return true;
        return Fail(where, std::to_string(list.size()) + " " + what + ", more than the " + std::to_string(limit) +
                               " a record may hold");
    }

    bool Object(const Value& v, const std::string& where)
    {
        return v.is_object() || Fail(where, "expected an object, found " + Engine::Json::detail::TypeNameOf(v));
    }
    bool Array(const Value& v, const std::string& where)
    {
        return v.is_array() || Fail(where, "expected a list, found " + Engine::Json::detail::TypeNameOf(v));
    }

    // A whole number that fits I; a number written as 3.0 is taken as 3.
    template <class I>
    bool Whole(const Value& v, const std::string& where, I& out)
    {
        static_assert(std::is_integral_v<I>);
        if (v.is_number_integer()) {
            // The fit is tested before the cast, since a narrowing cast would change the value
            // without a sign of it. The two branches are needed because a number above the range
            // of long long can be fetched only as unsigned.
            if (Engine::Json::detail::FitsInteger<I>(v)) {
                out = v.is_number_unsigned() ? static_cast<I>(v.get<unsigned long long>())
                                             : static_cast<I>(v.get<long long>());
                return true;
            }
        } else if (v.is_number_float()) {
            const double d = v.get<double>();
            // 3.0 equals its floor and passes; 3.5 does not. 3e10 passes that test but is out of
            // range for a 32-bit field. NaN equals nothing, itself included, so it fails at once.
            if (d == std::floor(d) && d >= static_cast<double>(std::numeric_limits<I>::min()) &&
                d <= static_cast<double>(std::numeric_limits<I>::max())) {
                out = static_cast<I>(d);
                return true;
            }
        } else {
            return Fail(where, "expected a whole number, found " + Engine::Json::detail::TypeNameOf(v));
        }
        // Reached by whole numbers out of range and by fractions alike; `out` has not been
        // touched.
        return Fail(where, Engine::Excerpt(v.dump()) + " does not fit the field");
    }
    // A missing member succeeds and leaves `out` as it was. A null is a member that is present, so
    // it goes to Whole and fails as not being a number.
    template <class I>
    bool OptionalWhole(const Value& object, const char* name, const std::string& where, I& out)
    {
        const Value* v = Member(object, name);
        return !v || Whole(*v, Join(where, name), out);
    }
    // An amount of a currency: never below 0 in a record the game wrote.
    bool Amount(const Value& object, const char* name, const std::string& where, int& out)
    {
        if (!OptionalWhole(object, name, where, out)) return false;
        if (out < 0) {
            // The message is built before the reset, so it keeps the amount found: -5 is listed as
            // -5 and then read as 0. The read goes on.
            Damaged(Join(where, name), std::to_string(out) + " is negative (0 is used)");
            out = 0;
        }
        return true;
    }

    // Text; null reads as empty text (or as none when `none` is given).
    bool Text(const Value& v, const std::string& where, std::string& out, bool* none = nullptr)
    {
        // `none` lets a caller tell null from "", which both leave `out` empty. Only
        // ApplicationVersion asks for it; names and ids take null as empty text.
        if (v.is_null()) {
            out.clear();
            if (none) *none = true;
            return true;
        }
        if (!v.is_string()) return Fail(where, "expected a text, found " + Engine::Json::detail::TypeNameOf(v));
        out = v.get<std::string>();
        if (none) *none = false;
        return true;
    }

    bool Date(const Value& v, const std::string& where, Engine::DateTime& out)
    {
        // The type test must come first, as get_ref throws on a value that is not a string. Null
        // is refused here, unlike in Text.
        if (v.is_string() && Engine::DateTime::TryParseIso8601(v.get_ref<const std::string&>(), out)) return true;
        return Fail(where, "expected a date text, found " + Engine::Excerpt(v.dump()));
    }

    // An empty `where` stands for the record itself, so its members get no leading dot: "UtcTime",
    // but "PlayerVo.Name".
    static std::string Join(const std::string& where, const char* name)
    {
        return where.empty() ? std::string(name) : where + "." + name;
    }
    static std::string At(const std::string& where, std::size_t i) { return where + "[" + std::to_string(i) + "]"; }

    bool Player(const Value& v, PlayerVo& p)
    {
        const std::string where = "PlayerVo";
        if (!Object(v, where)) return false;
        Members(v, where, {"Name", "CurrencySoft", "CurrencyHard", "CurrentRoom", "CurrentLevel", "CurrentChapter",
                           "CurrentTutorialStep"});
        if (const Value* name = Member(v, "Name"); name && !Text(*name, Join(where, "Name"), p.Name)) return false;
        // The chain stops at the first failure, leaving earlier fields already filled. Only the
        // two currencies go through Amount; a negative room or level that fits its field is kept
        // as read.
        return Amount(v, "CurrencySoft", where, p.CurrencySoft) && Amount(v, "CurrencyHard", where, p.CurrencyHard) &&
               OptionalWhole(v, "CurrentRoom", where, p.CurrentRoom) &&
               OptionalWhole(v, "CurrentLevel", where, p.CurrentLevel) &&
               OptionalWhole(v, "CurrentChapter", where, p.CurrentChapter) &&
               OptionalWhole(v, "CurrentTutorialStep", where, p.CurrentTutorialStep);
    }

    bool Card(const Value& v, const std::string& where, Data::CardVo& card)
    {
        if (!Object(v, where)) return false;
        Members(v, where, {"Id", "CardId", "Level"});
        if (!OptionalWhole(v, "Id", where, card.Id)) return false;
        if (const Value* id = Member(v, "CardId"); id && !Text(*id, Join(where, "CardId"), card.CardId)) return false;
        return OptionalWhole(v, "Level", where, card.Level);
    }

    bool Cards(const Value& v, CardsVo& cards)
    {
        const std::string where = "CardsVo";
        if (!Object(v, where)) return false;
        Members(v, where, {"Cards", "Deck", "ShardsCounts"});
        if (const Value* list = Member(v, "Cards"); list && !list->is_null()) {
            // Type, then size, then resize: the order matters, since the size means a count of
            // cards only once the value is known to be a list.
            if (!Array(*list, "CardsVo.Cards") || !Bounded(*list, "CardsVo.Cards", MaxStoredCards, "cards"))
                return false;
            // The elements exist before they are read, so each card is filled in place and keeps
            // its own default for a missing member.
            cards.Cards.resize(list->size());
            for (std::size_t i = 0; i < list->size(); ++i)
                if (!Card((*list)[i], At("CardsVo.Cards", i), cards.Cards[i])) return false;
        }
        if (const Value* deck = Member(v, "Deck"); deck && !deck->is_null()) {
            if (!Array(*deck, "CardsVo.Deck") || !Bounded(*deck, "CardsVo.Deck", MaxStoredCards, "deck entries"))
                return false;
            // Deck entries are bare numbers without defaults: a null among them fails the whole
            // read.
            cards.Deck.resize(deck->size());
            for (std::size_t i = 0; i < deck->size(); ++i)
                if (!Whole((*deck)[i], At("CardsVo.Deck", i), cards.Deck[i])) return false;
        }
        if (const Value* shards = Member(v, "ShardsCounts"); shards && !shards->is_null()) {
            if (!Object(*shards, "CardsVo.ShardsCounts") ||
                !Bounded(*shards, "CardsVo.ShardsCounts", MaxStoredShardKinds, "card kinds"))
                return false;
            // The keys are data here, not fixed names, so Members is not called and any key is
            // taken. Quoted shortens the key for the message only; the entry is stored under the
            // full key.
            for (auto it = shards->begin(); it != shards->end(); ++it)
                if (!Whole(it.value(), "CardsVo.ShardsCounts." + Quoted(it.key()), cards.ShardsCounts[it.key()]))
                    return false;
        }
        return true;
    }

    bool Chest(const Value& v, const std::string& where, ChestVo& chest)
    {
        if (!Object(v, where)) return false;
        Members(v, where, {"Id", "Guid", "IsUnlock", "StartUnlockTime"});
        if (const Value* id = Member(v, "Id"); id && !Text(*id, Join(where, "Id"), chest.Id)) return false;
        // A GUID must be a text that parses; null fails, though the chest's Id may be null.
        if (const Value* guid = Member(v, "Guid");
            guid && !(guid->is_string() && Engine::Guid::TryParse(guid->get_ref<const std::string&>(), chest.Guid)))
            return Fail(Join(where, "Guid"), "expected a GUID text, found " + Engine::Excerpt(guid->dump()));
        if (const Value* unlock = Member(v, "IsUnlock")) {
            // Only a true JSON boolean counts; 0, 1 and "true" are refused.
            if (!unlock->is_boolean())
                return Fail(Join(where, "IsUnlock"), "expected true or false, found " + Engine::Excerpt(unlock->dump()));
            chest.IsUnlock = unlock->get<bool>();
        }
        const Value* time = Member(v, "StartUnlockTime");
        return !time || Date(*time, Join(where, "StartUnlockTime"), chest.StartUnlockTime);
    }
};

} // namespace

// Absent parts are written as an explicit null rather than left out, so all five members are there
// and Reader::Members finds none missing. The indent of -1 puts everything on one line.
std::string TreeGameDataToJson(const GameDataVo& data, const JsonSerializerSettings& settings)
{
    Value v = Value::object();
    // Both branches are wrapped in Value because the conditional operator needs a common type for
    // them.
    v["ApplicationVersion"] = data.ApplicationVersion ? Value(*data.ApplicationVersion) : Value(nullptr);
    v["UtcTime"] = DateValue(data.UtcTime);
    v["PlayerVo"] = data.PlayerVo ? PlayerValue(*data.PlayerVo) : Value(nullptr);
    v["CardsVo"] = data.CardsVo ? CardsValue(*data.CardsVo, settings) : Value(nullptr);
    v["Chests"] = data.Chests ? ChestsValue(*data.Chests) : Value(nullptr);
    // A name that is not valid UTF-8 is written with replacement characters rather than
    // failing the save.
    return v.dump(-1, ' ', false, Value::error_handler_t::replace);
}

// Fills `data` in place, so after a false return it may be partly filled and should be dropped.
// `error` is written only on failure; `damage`, when given, is replaced on success and failure
// alike.
bool TreeGameDataFromJson(const Value& json, GameDataVo& data, std::string& error, std::vector<std::string>* damage)
{
    Reader r;
    // Every return goes through here, so the caller gets the error and damage on each path. The
    // damage is moved out, so it can be called only once per read.
    auto done = [&](bool ok) {
        if (!ok) error = r.error;
        if (damage) *damage = std::move(r.damage);
        return ok;
    };
    if (!r.Object(json, "the record")) return done(false);
    r.Members(json, "", {"ApplicationVersion", "UtcTime", "PlayerVo", "CardsVo", "Chests"});
    if (const Value* version = Reader::Member(json, "ApplicationVersion")) {
        bool none = false;
        std::string text;
        if (!r.Text(*version, "ApplicationVersion", text, &none)) return done(false);
        // Three outcomes: a missing member leaves the field alone, null clears it, and "" is kept
        // as an empty version.
        data.ApplicationVersion = none ? std::nullopt : std::optional<std::string>(std::move(text));
    }
    if (const Value* time = Reader::Member(json, "UtcTime"); time && !r.Date(*time, "UtcTime", data.UtcTime))
        return done(false);
    // Null counts as absent and is no error at this level; TreeDecodeJson is what insists on a
    // player.
    if (const Value* player = Reader::Member(json, "PlayerVo"); player && !player->is_null()) {
        data.PlayerVo = std::make_shared<PlayerVo>();
        if (!r.Player(*player, *data.PlayerVo)) return done(false);
    }
    if (const Value* cards = Reader::Member(json, "CardsVo"); cards && !cards->is_null()) {
        data.CardsVo = std::make_shared<CardsVo>();
        if (!r.Cards(*cards, *data.CardsVo)) return done(false);
    }
    if (const Value* chests = Reader::Member(json, "Chests"); chests && !chests->is_null()) {
        if (!r.Array(*chests, "Chests") || !r.Bounded(*chests, "Chests", MaxStoredChests, "chests")) return done(false);
        data.Chests = std::make_shared<ChestList>(chests->size());
        for (std::size_t i = 0; i < chests->size(); ++i)
            if (!r.Chest((*chests)[i], Reader::At("Chests", i), (*data.Chests)[i])) return done(false);
    }
    return done(true);
}


StoredCopy<GameDataVo> TreeDecodeJson(const std::string& json, bool withJson)
{
    StoredCopy<GameDataVo> copy;
    // Set before anything can fail, so a copy whose text is refused still counts as one that
    // exists.
    copy.exists = true;
    Value value;
    std::string error;
    if (!Engine::Json::Parse(json, value, error)) {
        copy.failedStage = "JSON";
        copy.error = "not JSON: " + error;
        return copy;
    }
    // Taken from the parsed tree before the record is read, so a text that is valid JSON but no
    // saved game still has its JSON in the copy.
    if (withJson) copy.json = value.dump(-1, ' ', false, Value::error_handler_t::replace);
    auto record = std::make_shared<GameDataVo>();
    bool read = TreeGameDataFromJson(value, *record, error, &copy.damage);
    // Catches both a missing PlayerVo and a null one, which the reader lets through.
    if (read && !record->PlayerVo) {
        read = false;
        error = "the record has no PlayerVo";
    }
    if (!read) {
        copy.failedStage = "JSON";
        copy.error = "not a saved game: " + error;
        // The damage list tells what was read past in a record that was kept; with the record
        // refused, only the error remains. Both refusals share the stage "JSON" and differ in
        // their prefix.
        copy.damage.clear();
        return copy;
    }
    // Assigned only after both refusals are passed, so a half-filled record never reaches the
    // caller.
    copy.record = std::move(record);
    return copy;
}

} // namespace BrimTest::TreeCodec
