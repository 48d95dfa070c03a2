#include "game/flow/GameData.h"

#include "engine/content/JsonEvents.h"
#include "engine/content/JsonWriter.h"
#include "engine/log/Excerpt.h"
#include "engine/types/TypeRegistry.h"
#include "game/flow/JsonCustomResolver.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <type_traits>
#include <unordered_set>
#include <utility>

namespace Brimrock::Flow {

using Engine::Json::Value;

std::string GameDataToJson(const GameDataVo& data, const JsonSerializerSettings& /*settings*/)
{
    Engine::Json::TextWriter w;
    const std::size_t cards = data.CardsVo ? data.CardsVo->Cards.size() + data.CardsVo->ShardsCounts.Size() : 0;
    w.Reserve(320 + 48 * cards + 140 * (data.Chests ? data.Chests->size() : 0));
    w.BeginObject();
    w.Key("ApplicationVersion");
    if (data.ApplicationVersion) w.String(*data.ApplicationVersion);
    else w.Null();
    w.Key("UtcTime");
    w.String(data.UtcTime.ToIso8601(true));
    w.Key("PlayerVo");
    if (const PlayerVo* p = data.PlayerVo.get()) {
        w.BeginObject();
        w.Key("Name");
        w.String(p->Name);
        w.Key("CurrencySoft");
        w.Int(p->CurrencySoft);
        w.Key("CurrencyHard");
        w.Int(p->CurrencyHard);
        w.Key("CurrentRoom");
        w.Int(p->CurrentRoom);
        w.Key("CurrentLevel");
        w.Int(p->CurrentLevel);
        w.Key("CurrentChapter");
        w.Int(p->CurrentChapter);
        w.Key("CurrentTutorialStep");
        w.Int(p->CurrentTutorialStep);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("CardsVo");
    if (const CardsVo* c = data.CardsVo.get()) {
        w.BeginObject();
        w.Key("Cards");
        w.BeginArray();
        for (const Data::CardVo& card : c->Cards) {
            w.BeginObject();
            w.Key("Id");
            w.Uint(card.Id);
            w.Key("CardId");
            w.String(card.CardId);
            w.Key("Level");
            w.Int(card.Level);
            w.EndObject();
        }
        w.EndArray();
        w.Key("Deck");
        w.BeginArray();
        for (const std::uint32_t id : c->Deck) w.Uint(id);
        w.EndArray();
        w.Key("ShardsCounts");
        w.BeginObject();
        for (const auto& [kind, count] : c->ShardsCounts) {
            w.Key(kind);
            w.Int(count);
        }
        w.EndObject();
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("Chests");
    if (data.Chests) {
        w.BeginArray();
        for (const ChestVo& chest : *data.Chests) {
            w.BeginObject();
            w.Key("Id");
            w.String(chest.Id);
            w.Key("Guid");
            w.String(chest.Guid.ToString("D"));
            w.Key("IsUnlock");
            w.Bool(chest.IsUnlock);
            w.Key("StartUnlockTime");
            w.String(chest.StartUnlockTime.ToIso8601(true));
            w.EndObject();
        }
        w.EndArray();
    } else {
        w.Null();
    }
    w.EndObject();
    return w.Take();
}

namespace {

// Reading: the text's reading events go straight into the record. What a member holds is
// judged as the member's value alone, and an object's outcome is put together when it ends,
// in the order of its members as the writer writes them (not as the text has them): its
// unknown members and then its missing ones as damage, then the first member whose value
// does not read as the object's error, or else the damage found inside its members. So a
// copy gets one answer whatever its members' order. A name written twice counts with its
// last value, in the place of its first.

// What a member's value came to: the first error (place: what), or the damage in it.
struct Outcome {
    // Empty as long as nothing has failed; Fail relies on that to keep the first message.
    std::string error;
    std::vector<std::string> damage;

    void Clear()
    {
        error.clear();
        damage.clear();
    }
    void Fail(std::string text)
    {
        if (error.empty()) error = std::move(text);
    }
    // A part inside this one: its error is this one's first, its damage adds on.
    void Take(Outcome& part)
    {
        if (!part.error.empty()) Fail(std::move(part.error));
        else
            for (std::string& d : part.damage) damage.push_back(std::move(d));
        part.Clear();
    }
};

std::string Join(std::string_view where, std::string_view name)
{
    return where.empty() ? std::string(name) : std::string(where) + "." + std::string(name);
}
std::string At(std::string_view where, std::size_t i) { return std::string(where) + "[" + std::to_string(i) + "]"; }
// A hostile name is quoted in short, its control bytes escaped.
std::string Quoted(const std::string& name) { return Engine::Excerpt(name); }

// One object of the record: the members it names (in the writer's order), which of them
// the text has, the names it has that are none of them, and each member's outcome.
template <std::size_t N>
struct ObjectRead {
    const std::array<const char*, N>& names;
    std::uint32_t seen = 0;
    std::vector<std::string> unknown;
    std::unordered_set<std::string> unknownSeen;
    std::array<Outcome, N> members;

    explicit ObjectRead(const std::array<const char*, N>& n) : names(n) {}

    void Reset()
    {
        seen = 0;
        unknown.clear();
        unknownSeen.clear();
        for (Outcome& o : members) o.Clear();
    }
    // The member's number, or N for a name the object does not know (noted as such).
    std::size_t Member(const std::string& name)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (name == names[i]) {
                seen |= 1u << i;
                members[i].Clear();
                return i;
            }
        if (unknownSeen.insert(name).second) unknown.push_back(name);
        return N;
    }
    // Every member the writer writes must be there, and nothing else: the packed text has no
    // checksum, so a flipped bit in a name shows only as one member missing and one unknown.
    // (A member that a later version adds is read as optional, since stored copies of the
    // versions before it lack it; every member here has been written since the first one.)
    // `place` gives the object's place ("" for the record), asked only for a message.
    template <class Place>
    Outcome Finish(Place&& place)
    {
        Outcome out;
        if (!unknown.empty() || seen != (1u << N) - 1) {
            const std::string where = place();
            for (const std::string& name : unknown)
                out.damage.push_back((where.empty() ? Quoted(name) : where + "." + Quoted(name)) + ": an unknown member");
            for (std::size_t i = 0; i < N; ++i)
                if (!(seen & (1u << i))) out.damage.push_back(Join(where, names[i]) + ": missing (its default is used)");
        }
        for (Outcome& member : members) out.Take(member);
        if (!out.error.empty()) out.damage.clear();
        return out;
    }
};

// A list of the record: its entries so far (all counted, only so many kept) and their outcome.
struct ListRead {
    std::size_t count = 0;
    Outcome outcome;

    void Reset()
    {
        count = 0;
        outcome.Clear();
    }
    // A list of a kind the game holds only so many of: a longer one is refused whatever its
    // entries hold.
    Outcome Finish(std::string_view where, std::size_t limit, const char* what)
    {
        Outcome out = std::move(outcome);
        if (count > limit) {
            out.Clear();
            out.error = std::string(where) + ": " + std::to_string(count) + " " + what + ", more than the " +
                        std::to_string(limit) + " a record may hold";
        }
        if (!out.error.empty()) out.damage.clear();
        Reset();
        return out;
    }
};

constexpr std::array<const char*, 5> RecordNames = {"ApplicationVersion", "UtcTime", "PlayerVo", "CardsVo", "Chests"};
constexpr std::array<const char*, 7> PlayerNames = {"Name",         "CurrencySoft",   "CurrencyHard",       "CurrentRoom",
                                                    "CurrentLevel", "CurrentChapter", "CurrentTutorialStep"};
constexpr std::array<const char*, 3> CardsNames = {"Cards", "Deck", "ShardsCounts"};
constexpr std::array<const char*, 3> CardNames = {"Id", "CardId", "Level"};
constexpr std::array<const char*, 4> ChestNames = {"Id", "Guid", "IsUnlock", "StartUnlockTime"};

// What a value fills.
enum class Slot : std::uint8_t {
    Record,
    RecordMember, // ApplicationVersion ... Chests, by member number
    PlayerMember,
    CardsMember,
    CardMember,
    ChestMember,
    Card,       // an entry of CardsVo.Cards
    DeckEntry,  // an entry of CardsVo.Deck
    ShardCount, // a member of CardsVo.ShardsCounts
    Chest,      // an entry of Chests
    Ignored,    // an unknown member's value, an entry past a list's limit, what a wrong kind holds
};

// An open object or list, and what its next value fills.
struct Frame {
    enum Kind : std::uint8_t { Record, Player, Cards, Card, Chest, Shards, CardList, DeckList, ChestList, Ignored, Capture };
    Kind kind;
    Slot next = Slot::Ignored;
    std::uint8_t member = 0;
};

class RecordReader {
public:
    explicit RecordReader(GameDataVo& data) : data_(data) {}

    // The record's outcome once the text was read to its end.
    Outcome Finish()
    {
        if (!rootError_.empty()) return Outcome{rootError_, {}};
        if (!readRecord_) return Outcome{"the record: expected an object, found null", {}};
        return std::move(recordOutcome_);
    }

    bool null() { return Scalar(Value(nullptr)); }
    bool boolean(bool v) { return Scalar(Value(v)); }
    bool number_integer(Value::number_integer_t v) { return Scalar(Value(v)); }
    bool number_unsigned(Value::number_unsigned_t v) { return Scalar(Value(v)); }
    bool number_float(Value::number_float_t v, const Value::string_t& /*text*/) { return Scalar(Value(v)); }
    bool string(Value::string_t& v) { return Text(v); }

    bool start_object(std::size_t /*size*/) { return Open(true); }
    bool start_array(std::size_t /*size*/) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Value::string_t& name)
    {
        Frame& f = frames_.back();
        switch (f.kind) {
        case Frame::Record: f.member = Named(record_, name, Slot::RecordMember, f); break;
        case Frame::Player: f.member = Named(player_, name, Slot::PlayerMember, f); break;
        case Frame::Cards: f.member = Named(cardsObject_, name, Slot::CardsMember, f); break;
        case Frame::Card: f.member = Named(card_, name, Slot::CardMember, f); break;
        case Frame::Chest: f.member = Named(chest_, name, Slot::ChestMember, f); break;
        case Frame::Shards: {
            ShardsCountMap& shards = data_.CardsVo->ShardsCounts;
            shardKey_ = name;
            shardCount_ = &shards[shardKey_];
            f.next = Slot::ShardCount;
            break;
        }
        case Frame::Capture: captureMember_ = &(*captures_.back())[name]; break;
        default: break;
        }
        return true;
    }

private:
    template <std::size_t N>
    std::uint8_t Named(ObjectRead<N>& object, const std::string& name, Slot slot, Frame& f)
    {
        const std::size_t i = object.Member(name);
        f.next = i < N ? slot : Slot::Ignored;
        if (i < N) ResetMember(slot, i);
        return static_cast<std::uint8_t>(i);
    }

    // A member named again counts with its last value alone.
    void ResetMember(Slot slot, std::size_t i)
    {
        switch (slot) {
        case Slot::RecordMember:
            switch (i) {
            case 0: data_.ApplicationVersion.reset(); break;
            case 1: data_.UtcTime = Engine::DateTime(); break;
            case 2: data_.PlayerVo.reset(); break;
            case 3: data_.CardsVo.reset(); break;
            default: data_.Chests.reset(); break;
            }
            break;
        case Slot::PlayerMember:
            if (i == 0) data_.PlayerVo->Name.clear();
            else *PlayerWhole(i) = 0;
            break;
        case Slot::CardsMember:
            if (i == 0) data_.CardsVo->Cards.clear();
            else if (i == 1) data_.CardsVo->Deck.clear();
            else {
                data_.CardsVo->ShardsCounts.Clear();
                shardErrors_.clear();
            }
            break;
        case Slot::CardMember: {
            Data::CardVo& card = data_.CardsVo->Cards.back();
            const Data::CardVo fresh;
            if (i == 0) card.Id = fresh.Id;
            else if (i == 1) card.CardId.clear();
            else card.Level = fresh.Level;
            break;
        }
        case Slot::ChestMember: {
            ChestVo& chest = data_.Chests->back();
            if (i == 0) chest.Id.clear();
            else if (i == 1) chest.Guid = Engine::Guid();
            else if (i == 2) chest.IsUnlock = false;
            else chest.StartUnlockTime = Engine::DateTime();
            break;
        }
        default: break;
        }
    }

    int* PlayerWhole(std::size_t i)
    {
        PlayerVo& p = *data_.PlayerVo;
        int* const fields[] = {nullptr,         &p.CurrencySoft,   &p.CurrencyHard,          &p.CurrentRoom,
                               &p.CurrentLevel, &p.CurrentChapter, &p.CurrentTutorialStep};
        return fields[i];
    }

    // What the next value fills, and its place in the list it is an entry of.
    Slot Next()
    {
        if (frames_.empty()) return Slot::Record;
        Frame& f = frames_.back();
        switch (f.kind) {
        case Frame::CardList:
            return ++cardList_.count <= MaxStoredCards ? Slot::Card : Slot::Ignored;
        case Frame::DeckList:
            return ++deckList_.count <= MaxStoredCards ? Slot::DeckEntry : Slot::Ignored;
        case Frame::ChestList:
            return ++chestList_.count <= MaxStoredChests ? Slot::Chest : Slot::Ignored;
        case Frame::Ignored:
        case Frame::Capture: return Slot::Ignored;
        default: return f.next;
        }
    }

    std::uint8_t Member() const { return frames_.back().member; }

    // The place of the member or entry the slot stands for, for messages.
    std::string Where(Slot slot, std::size_t member) const
    {
        switch (slot) {
        case Slot::Record: return "the record";
        case Slot::RecordMember: return RecordNames[member];
        case Slot::PlayerMember: return Join("PlayerVo", PlayerNames[member]);
        case Slot::CardsMember: return Join("CardsVo", CardsNames[member]);
        case Slot::CardMember: return Join(At("CardsVo.Cards", cardList_.count - 1), CardNames[member]);
        case Slot::ChestMember: return Join(At("Chests", chestList_.count - 1), ChestNames[member]);
        case Slot::Card: return At("CardsVo.Cards", cardList_.count - 1);
        case Slot::DeckEntry: return At("CardsVo.Deck", deckList_.count - 1);
        case Slot::ShardCount: return "CardsVo.ShardsCounts." + Quoted(shardKey_);
        case Slot::Chest: return At("Chests", chestList_.count - 1);
        case Slot::Ignored: break;
        }
        return {};
    }

    // The outcome that takes a value's error in this slot.
    Outcome* OutcomeOf(Slot slot, std::size_t member)
    {
        switch (slot) {
        case Slot::RecordMember: return &record_.members[member];
        case Slot::PlayerMember: return &player_.members[member];
        case Slot::CardsMember: return &cardsObject_.members[member];
        case Slot::CardMember: return &card_.members[member];
        case Slot::ChestMember: return &chest_.members[member];
        case Slot::Card: return &cardList_.outcome;
        case Slot::DeckEntry: return &deckList_.outcome;
        case Slot::Chest: return &chestList_.outcome;
        default: return nullptr;
        }
    }

    void Fail(Slot slot, std::size_t member, const std::string& what)
    {
        const std::string text = Where(slot, member) + ": " + what;
        if (slot == Slot::Record) {
            if (rootError_.empty()) rootError_ = text;
        } else if (slot == Slot::ShardCount) {
            shardErrors_[data_.CardsVo->ShardsCounts.PlaceOf(shardKey_)] = text;
        } else if (Outcome* o = OutcomeOf(slot, member)) {
            o->Fail(text);
        }
    }

    // The kinds of value each member takes.
    enum class Kind { Object, List, Whole, Text, Date, Guid, Flag, None };

    Kind KindOf(Slot slot, std::size_t member) const
    {
        switch (slot) {
        case Slot::Record:
        case Slot::Card:
        case Slot::Chest: return Kind::Object;
        case Slot::RecordMember:
            return member == 0 ? Kind::Text : member == 1 ? Kind::Date : member == 4 ? Kind::List : Kind::Object;
        case Slot::PlayerMember: return member == 0 ? Kind::Text : Kind::Whole;
        case Slot::CardsMember: return member == 2 ? Kind::Object : Kind::List;
        case Slot::CardMember: return member == 1 ? Kind::Text : Kind::Whole;
        case Slot::ChestMember:
            return member == 0 ? Kind::Text : member == 1 ? Kind::Guid : member == 2 ? Kind::Flag : Kind::Date;
        case Slot::DeckEntry:
        case Slot::ShardCount: return Kind::Whole;
        case Slot::Ignored: break;
        }
        return Kind::None;
    }

    // Where a member may be null and then stays none (a text: empty): the record's parts
    // and the collection's lists; never a date.
    static bool Nullable(Slot slot, std::size_t member)
    {
        return slot == Slot::RecordMember ? member != 1 : slot == Slot::CardsMember;
    }

    // The message of a value that is not of the kind its place takes.
    static std::string Expected(Kind kind, const Value& v)
    {
        const std::string found = Engine::Json::detail::TypeNameOf(v);
        switch (kind) {
        case Kind::Object: return "expected an object, found " + found;
        case Kind::List: return "expected a list, found " + found;
        case Kind::Whole: return "expected a whole number, found " + found;
        case Kind::Text: return "expected a text, found " + found;
        case Kind::Date: return "expected a date text, found " + Engine::Excerpt(v.dump());
        case Kind::Guid: return "expected a GUID text, found " + Engine::Excerpt(v.dump());
        case Kind::Flag: return "expected true or false, found " + Engine::Excerpt(v.dump());
        case Kind::None: break;
        }
        return {};
    }

    // A whole number that fits I; a number written as 3.0 is taken as 3.
    template <class I>
    bool Whole(const Value& v, Slot slot, std::size_t member, I& out)
    {
        static_assert(std::is_integral_v<I>);
        if (v.is_number_integer()) {
            if (Engine::Json::detail::FitsInteger<I>(v)) {
                out = v.is_number_unsigned() ? static_cast<I>(v.get<unsigned long long>())
                                             : static_cast<I>(v.get<long long>());
                return true;
            }
        } else {
            const double d = v.get<double>();
            if (d == std::floor(d) && d >= static_cast<double>(std::numeric_limits<I>::min()) &&
                d <= static_cast<double>(std::numeric_limits<I>::max())) {
                out = static_cast<I>(d);
                return true;
            }
        }
        Fail(slot, member, Engine::Excerpt(v.dump()) + " does not fit the field");
        return false;
    }

    void WholeValue(const Value& v, Slot slot, std::size_t member)
    {
        switch (slot) {
        case Slot::PlayerMember: {
            int& out = *PlayerWhole(member);
            // An amount of a currency: never below 0 in a record the game wrote.
            if (Whole(v, slot, member, out) && member <= 2 && out < 0) {
                player_.members[member].damage.push_back(Where(slot, member) + ": " + std::to_string(out) +
                                                         " is negative (0 is used)");
                out = 0;
            }
            break;
        }
        case Slot::CardMember:
            if (member == 0) Whole(v, slot, member, data_.CardsVo->Cards.back().Id);
            else Whole(v, slot, member, data_.CardsVo->Cards.back().Level);
            break;
        case Slot::DeckEntry: {
            std::uint32_t id = 0;
            if (Whole(v, slot, member, id)) data_.CardsVo->Deck.push_back(id);
            break;
        }
        case Slot::ShardCount: {
            int count = 0;
            if (Whole(v, slot, member, count)) {
                *shardCount_ = count;
                if (!shardErrors_.empty()) shardErrors_.erase(data_.CardsVo->ShardsCounts.PlaceOf(shardKey_));
            }
            break;
        }
        default: break;
        }
    }

    bool Scalar(const Value& v)
    {
        const Slot slot = Next();
        if (slot == Slot::Ignored) {
            if (!frames_.empty() && frames_.back().kind == Frame::Capture) Capture(Value(v));
            return true;
        }
        const std::size_t member = frames_.empty() ? 0 : Member();
        const Kind kind = KindOf(slot, member);
        if (v.is_null() && (Nullable(slot, member) || kind == Kind::Text)) return true; // reset already
        if (v.is_boolean() && kind == Kind::Flag) {
            data_.Chests->back().IsUnlock = v.get<bool>();
            return true;
        }
        if (v.is_number() && kind == Kind::Whole) {
            WholeValue(v, slot, member);
            return true;
        }
        Fail(slot, member, Expected(kind, v));
        return true;
    }

    bool Text(std::string& text)
    {
        const Slot slot = Next();
        if (slot == Slot::Ignored) {
            if (!frames_.empty() && frames_.back().kind == Frame::Capture) Capture(Value(std::move(text)));
            return true;
        }
        const std::size_t member = frames_.empty() ? 0 : Member();
        const Kind kind = KindOf(slot, member);
        switch (kind) {
        case Kind::Text:
            if (slot == Slot::RecordMember) data_.ApplicationVersion = std::move(text);
            else if (slot == Slot::PlayerMember) data_.PlayerVo->Name = std::move(text);
            else if (slot == Slot::CardMember) data_.CardsVo->Cards.back().CardId = std::move(text);
            else data_.Chests->back().Id = std::move(text);
            return true;
        case Kind::Date: {
            Engine::DateTime& out = slot == Slot::RecordMember ? data_.UtcTime : data_.Chests->back().StartUnlockTime;
            if (!Engine::DateTime::TryParseIso8601(text, out)) Fail(slot, member, Expected(kind, Value(text)));
            return true;
        }
        case Kind::Guid:
            if (!Engine::Guid::TryParse(text, data_.Chests->back().Guid)) Fail(slot, member, Expected(kind, Value(text)));
            return true;
        default: Fail(slot, member, Expected(kind, Value(text))); return true;
        }
    }

    bool Open(bool object)
    {
        const Slot slot = Next();
        if (slot == Slot::Ignored) {
            if (!frames_.empty() && frames_.back().kind == Frame::Capture) {
                Value* inner = Capture(object ? Value::object() : Value::array());
                captures_.push_back(inner);
                frames_.push_back({Frame::Capture});
            } else {
                frames_.push_back({Frame::Ignored});
            }
            return true;
        }
        const std::size_t member = frames_.empty() ? 0 : Member();
        const Kind kind = KindOf(slot, member);
        if (object && kind == Kind::Object) {
            switch (slot) {
            case Slot::Record:
                record_.Reset();
                readRecord_ = true;
                frames_.push_back({Frame::Record});
                return true;
            case Slot::RecordMember:
                if (member == 2) {
                    data_.PlayerVo = std::make_shared<PlayerVo>();
                    player_.Reset();
                    frames_.push_back({Frame::Player});
                } else {
                    data_.CardsVo = std::make_shared<CardsVo>();
                    cardsObject_.Reset();
                    frames_.push_back({Frame::Cards});
                }
                return true;
            case Slot::CardsMember:
                shardErrors_.clear();
                frames_.push_back({Frame::Shards});
                return true;
            case Slot::Card:
                data_.CardsVo->Cards.emplace_back();
                card_.Reset();
                frames_.push_back({Frame::Card});
                return true;
            case Slot::Chest:
                data_.Chests->emplace_back();
                chest_.Reset();
                frames_.push_back({Frame::Chest});
                return true;
            default: break;
            }
        } else if (!object && kind == Kind::List) {
            if (slot == Slot::RecordMember) {
                data_.Chests = std::make_shared<ChestList>();
                chestList_.Reset();
                frames_.push_back({Frame::ChestList});
            } else if (member == 0) {
                cardList_.Reset();
                frames_.push_back({Frame::CardList});
            } else {
                deckList_.Reset();
                frames_.push_back({Frame::DeckList});
            }
            return true;
        }
        // Of the wrong kind: its message may quote it whole, so it is kept for that alone.
        if (kind == Kind::Date || kind == Kind::Guid || kind == Kind::Flag) {
            capture_ = object ? Value::object() : Value::array();
            captures_.assign(1, &capture_);
            captureSlot_ = slot;
            captureSlotMember_ = static_cast<std::uint8_t>(member);
            frames_.push_back({Frame::Capture});
            return true;
        }
        Fail(slot, member, Expected(kind, object ? Value::object() : Value::array()));
        frames_.push_back({Frame::Ignored});
        return true;
    }

    bool Close()
    {
        const Frame::Kind kind = frames_.back().kind;
        frames_.pop_back();
        switch (kind) {
        case Frame::Record: recordOutcome_ = record_.Finish([] { return std::string(); }); break;
        case Frame::Player: record_.members[2] = player_.Finish([] { return std::string("PlayerVo"); }); break;
        case Frame::Cards: record_.members[3] = cardsObject_.Finish([] { return std::string("CardsVo"); }); break;
        case Frame::Card: {
            Outcome card = card_.Finish([this] { return Where(Slot::Card, 0); });
            cardList_.outcome.Take(card);
            break;
        }
        case Frame::Chest: {
            Outcome chest = chest_.Finish([this] { return Where(Slot::Chest, 0); });
            chestList_.outcome.Take(chest);
            break;
        }
        case Frame::CardList: cardsObject_.members[0] = cardList_.Finish("CardsVo.Cards", MaxStoredCards, "cards"); break;
        case Frame::DeckList: cardsObject_.members[1] = deckList_.Finish("CardsVo.Deck", MaxStoredCards, "deck entries"); break;
        case Frame::ChestList: record_.members[4] = chestList_.Finish("Chests", MaxStoredChests, "chests"); break;
        case Frame::Shards: {
            Outcome& out = cardsObject_.members[2];
            out.Clear();
            const std::size_t kinds = data_.CardsVo->ShardsCounts.Size();
            if (kinds > MaxStoredShardKinds)
                out.error = "CardsVo.ShardsCounts: " + std::to_string(kinds) + " card kinds, more than the " +
                            std::to_string(MaxStoredShardKinds) + " a record may hold";
            else if (!shardErrors_.empty())
                out.error = std::move(shardErrors_.begin()->second);
            shardErrors_.clear();
            break;
        }
        case Frame::Capture:
            captures_.pop_back();
            if (captures_.empty()) Fail(captureSlot_, captureSlotMember_, Expected(KindOf(captureSlot_, captureSlotMember_), capture_));
            break;
        case Frame::Ignored: break;
        }
        return true;
    }

    // Adds a value to the one being kept; the place of the added value.
    Value* Capture(Value&& v)
    {
        Value& parent = *captures_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *captureMember_ = std::move(v);
        return captureMember_;
    }

    GameDataVo& data_;
    std::vector<Frame> frames_;
    bool readRecord_ = false;
    std::string rootError_;
    Outcome recordOutcome_;
    ObjectRead<5> record_{RecordNames};
    ObjectRead<7> player_{PlayerNames};
    ObjectRead<3> cardsObject_{CardsNames};
    ObjectRead<3> card_{CardNames};
    ObjectRead<4> chest_{ChestNames};
    ListRead cardList_, deckList_, chestList_;
    // The shard kind being read, its count, and the errors of the kinds by their place.
    std::string shardKey_;
    int* shardCount_ = nullptr;
    std::map<std::size_t, std::string> shardErrors_;
    // A value of the wrong kind whose message quotes it.
    Value capture_;
    std::vector<Value*> captures_;
    Value* captureMember_ = nullptr;
    Slot captureSlot_ = Slot::Ignored;
    std::uint8_t captureSlotMember_ = 0;
};

} // namespace

GameDataRead GameDataFromJson(std::string_view text, GameDataVo& data, std::string& error,
                              std::vector<std::string>* damage)
{
    RecordReader reader(data);
    if (!Engine::Json::ParseEvents(text, reader, error)) return GameDataRead::NotJson;
    Outcome outcome = reader.Finish();
    if (damage) *damage = std::move(outcome.damage);
    if (!outcome.error.empty()) {
        error = std::move(outcome.error);
        if (damage) damage->clear();
        return GameDataRead::NotARecord;
    }
    return GameDataRead::Read;
}

} // namespace Brimrock::Flow

BRIM_INTERFACE(Brimrock::Flow::ISetLoadedData, "Brimrock.Flow")
BRIM_INTERFACE(Brimrock::Flow::IReset, "Brimrock.Flow")
