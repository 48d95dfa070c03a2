/*
 * Decides which list entry a caller gets next and keeps the marks that steer that choice. The
 * state is one record, read from storage when Data() is first called, changed in memory and
 * written back whole by Save(). The draw over several lists picks a list and leaves the entry to
 * the one-list draw, which asks CanBeReceived and checks the reservations. HasRewardFor runs the
 * same draws inside a Question, which puts the record back. A drawn and reserved entry comes again
 * for its meta until MarkAsReceived, UnreserveReward or a skipping draw ends the reservation.
 */
#include "meta/kit/RewardsPool.h"

#include "engine/content/Serialization.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Initialization.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "framework/storage/DataState.h"
#include "meta/kit/ContentDatabase.h"

#include <algorithm>
#include <limits>

namespace Modules::Quillon::RewardsPool {

using Corvel::CustomDebug;
using Engine::Json::Value;

// ---------------------------------------------------------------- saved record

std::optional<std::string> RewardsPoolSavedData::GetReservedReward(const std::string& meta) const
{
    const std::string* id = reserved.Find(meta);
    return id ? std::optional<std::string>(*id) : std::nullopt;
}

// The map is keyed by meta, so the way back from a reward to its holder is a scan.
std::optional<std::string> RewardsPoolSavedData::GetReservedMeta(const std::string& rewardId) const
{
    for (const auto& [meta, id] : reserved)
        if (id == rewardId) return meta;
    return std::nullopt;
}

std::optional<std::string> RewardsPoolSavedData::GetSelectedItem(const std::string& meta) const
{
    const std::string* id = selected.Find(meta);
    return id ? std::optional<std::string>(*id) : std::nullopt;
}

int RewardsPoolSavedData::GetCurrentLoop(const std::string& meta) const
{
    // With -1 for a meta without an entry, the several-list draw's "loop + 1" starts it at list 0.
    const int* loop = loops.Find(meta);
    return loop ? *loop : -1;
}

namespace {

// An absent or null member leaves the map empty without a warning; a null inside the object is not
// a text and does get one.
void ReadTextMap(const Value& value, const char* name, Corvel::OrderedMap<std::string, std::string>& out,
                 Engine::Json::ReadContext& ctx)
{
    if (!value.contains(name)) return;
    const Value& member = value[name];
    if (member.is_null()) return;
    if (!member.is_object()) {
        ctx.Warning(std::string("\"") + name + "\" is not an object");
        return;
    }
    for (auto it = member.begin(); it != member.end(); ++it) {
        if (it.value().is_string()) out.InsertOrAssign(it.key(), it.value().get<std::string>());
        else ctx.Warning(std::string("\"") + name + "\"." + it.key() + " is not a text");
    }
}

void ReadTextList(const Value& value, const char* name, std::vector<std::string>& out, Engine::Json::ReadContext& ctx)
{
    if (!value.contains(name)) return;
    const Value& member = value[name];
    if (member.is_null()) return;
    if (!member.is_array()) {
        ctx.Warning(std::string("\"") + name + "\" is not a list");
        return;
    }
    for (std::size_t i = 0; i < member.size(); ++i) {
        if (member[i].is_string()) out.push_back(member[i].get<std::string>());
        else ctx.Warning(std::string("\"") + name + "\"[" + std::to_string(i) + "] is not a text");
    }
}

} // namespace

void RewardsPoolSavedData::ReadJson(const Value& value, Engine::Json::ReadContext& ctx)
{
    *this = {};
    if (!value.is_object()) {
        ctx.Warning("the record is not an object");
        return;
    }
    ReadTextMap(value, "reserved", reserved, ctx);
    ReadTextMap(value, "selected", selected, ctx);
    ReadTextList(value, "received", received, ctx);
    ReadTextList(value, "skipped", skipped, ctx);
    if (value.contains("loops") && !value["loops"].is_null()) {
        const Value& member = value["loops"];
        if (!member.is_object()) {
            ctx.Warning("\"loops\" is not an object");
            return;
        }
        for (auto it = member.begin(); it != member.end(); ++it) {
            const Value& loop = it.value();
            // The range is checked as long long before the cast: 3000000000 is left out with a
            // warning instead of wrapping to a negative index. A number written with a fraction,
            // such as 1.0, is not an integer here either.
            if (loop.is_number_integer() && loop.get<long long>() >= std::numeric_limits<int>::min() &&
                loop.get<long long>() <= std::numeric_limits<int>::max())
                loops.InsertOrAssign(it.key(), static_cast<int>(loop.get<long long>()));
            else ctx.Warning("\"loops\"." + it.key() + " is not a whole number of 32 bits");
        }
    }
}

namespace {

// A JSON string: quotes, backslashes and control characters escaped, the rest as it is
// (the text is UTF-8 already).
void AppendQuoted(std::string& out, const std::string& text)
{
    static const char* const hex = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        // Where char is signed, the bytes of a multi-byte UTF-8 character are negative; without
        // the cast they would pass the "below 0x20" test and be escaped as control characters.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += hex[u >> 4];
                out += hex[u & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// The name goes out unescaped, so it must be a plain literal; the keys come from callers and are
// quoted properly. The write callback must append exactly one JSON value.
template <class Map, class Write>
void AppendObject(std::string& out, const char* name, const Map& map, Write write)
{
    out += '"';
    out += name;
    out += "\":{";
    bool first = true;
    for (const auto& [key, value] : map) {
        if (!first) out += ',';
        first = false;
        AppendQuoted(out, key);
        out += ':';
        write(out, value);
    }
    out += '}';
}

void AppendList(std::string& out, const char* name, const std::vector<std::string>& list)
{
    out += '"';
    out += name;
    out += "\":[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        AppendQuoted(out, list[i]);
    }
    out += ']';
}

} // namespace

// Written by hand rather than through a JSON tree: the pool saves the whole record on
// every change, on the main thread.
std::string RewardsPoolSavedData::ToJson() const
{
    std::string out;
    // Only a size guess to spare regrowth: ten entries reserve 64 + 240 = 304 bytes, and longer
    // ids simply make the string grow.
    out.reserve(64 + 24 * (reserved.Size() + selected.Size() + received.size() + skipped.size() + loops.Size()));
    out += '{';
    // Empty members are written too, which is why the commas between them need no condition.
    AppendObject(out, "reserved", reserved, AppendQuoted);
    out += ',';
    AppendObject(out, "selected", selected, AppendQuoted);
    out += ',';
    AppendList(out, "received", received);
    out += ',';
    AppendList(out, "skipped", skipped);
    out += ',';
    AppendObject(out, "loops", loops, [](std::string& o, int loop) { o += std::to_string(loop); });
    out += '}';
    return out;
}

// ---------------------------------------------------------------- pool

// Runs a question on a copy of the record and puts the record back afterwards, however
// the question ends: nothing of it is saved or kept.
class RewardsPool::Question {
public:
    // Data() loads the record if nothing has yet, so there is a record to copy. The draw then
    // works on the pool's own record, and this copy is what goes back.
    explicit Question(RewardsPool& pool) : pool_(pool), saved_(pool.Data()), wasQuestion_(pool.questionOnly_)
    {
        pool_.questionOnly_ = true;
    }
    ~Question()
    {
        // The received counts are dropped along with the changed record and rebuilt from the
        // restored one when next needed. Restoring the earlier flag, rather than clearing it, lets
        // one question run inside another.
        pool_.record_ = std::move(saved_);
        pool_.receivedIndexed_ = false;
        pool_.questionOnly_ = wasQuestion_;
    }
    Question(const Question&) = delete;
    Question& operator=(const Question&) = delete;

private:
    RewardsPool& pool_;
    RewardsPoolSavedData saved_;
    bool wasQuestion_;
};

std::shared_ptr<IRewardsPool> RewardsPool::Service() { return General::Services::GetService<IRewardsPool>(); }

std::shared_ptr<ContentDatabase::IContentDatabase> RewardsPool::Database()
{
    // A null result is not kept: the lookup is repeated on each call until it finds a database,
    // which the pool then holds on to.
    if (!database_) database_ = General::Services::GetService<ContentDatabase::IContentDatabase>();
    return database_;
}

std::shared_ptr<Corvel::IDataStateService> RewardsPool::DataState()
{
    if (!dataState_) dataState_ = Corvel::DataStateService::Instance();
    return dataState_;
}

RewardsPoolSavedData& RewardsPool::Data()
{
    // Loading happens once, as nothing resets the record afterwards. References returned from here
    // therefore stay valid while other methods call Data() again.
    if (!record_) Load();
    return *record_;
}

void RewardsPool::Load()
{
    // The empty record comes first, so each early return below leaves a usable pool and Data()
    // does not load again.
    record_.emplace();
    receivedIndexed_ = false;
    auto state = DataState();
    // The data-state service holds the record as its stored text.
    std::string text;
    try {
        if (!state->TryGet(SavedDataKey, text)) text.clear();
    } catch (const Corvel::InvalidCastException&) {
        text.clear();
    }
    // Player prefs are the second source, used when the data-state service has no text under the
    // key or holds a value of another type.
    if (text.empty()) text = Corvel::CustomPlayerPrefs::GetString(SavedDataKey);
    if (text.empty()) return;
    // With exceptions switched off, bad JSON comes back as a discarded value, tested on the next
    // line.
    const Value json = Value::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        const std::string aside = std::string(SavedDataKey) + UnreadableSuffix;
        CustomDebug::LogWarning(std::string("[RewardsPool] The saved record under '") + SavedDataKey +
                                "' does not parse; its text is kept under '" + aside + "' and the pool starts empty");
        // The text has to be copied aside now, because the next Save() overwrites the main key.
        state->Set<std::string>(aside, text, true);
        return;
    }
    Engine::Json::ReadContext ctx;
    record_->ReadJson(json, ctx);
    if (!ctx.warnings.empty()) {
        std::string list;
        for (const std::string& w : ctx.warnings) list += (list.empty() ? "" : "; ") + w;
        CustomDebug::LogWarning(std::string("[RewardsPool] The saved record under '") + SavedDataKey +
                                "' has members of the wrong kind, left out: " + list);
    }
    // The service gets the text as it was read, also when it came from player prefs. Members left
    // out of the record thus remain in this text until the next Save() replaces it.
    state->Set<std::string>(SavedDataKey, text, false);
}

void RewardsPool::Save()
{
    // During a question the draws still change the record in memory; only the write is held back,
    // and the Question undoes the rest.
    if (questionOnly_) return;
    DataState()->Set<std::string>(SavedDataKey, Data().ToJson(), true);
}

// The reference points into the map in force, so it must not be used after SetRewards or
// SetPoolFromAbTest replaces that map.
const std::vector<RewardInfo>& RewardsPool::ListOrThrow(const std::string& listName) const
{
    const RewardsMap& map = Rewards();
    auto found = map.find(listName);
    if (found == map.end()) throw Engine::KeyNotFoundException("List " + listName + " not found in prizes pool.");
    return found->second;
}

// Reads record_ directly, so callers must have called Data() first. Initially opened ids count as
// received without being in the record, so MarkAsNotReceived cannot undo them.
bool RewardsPool::IsMarkedReceived(const std::string& id)
{
    if (!receivedIndexed_) {
        receivedCounts_.clear();
        for (const std::string& received : record_->received) ++receivedCounts_[received];
        receivedIndexed_ = true;
    }
    if (receivedCounts_.count(id)) return true;
    const auto& opened = InitiallyOpenedRewardsIds();
    return std::find(opened.begin(), opened.end(), id) != opened.end();
}

// Goes by the saved marks alone: initially opened ids and premium items under a subscription are
// not listed, although IsReceived says yes to them.
std::vector<RewardInfo> RewardsPool::GetReceivedRewards(const std::vector<std::string>& listNames)
{
    Data();
    std::vector<RewardInfo> out;
    const RewardsMap& map = Rewards();
    const auto& received = record_->received;
    for (const std::string& name : listNames) {
        auto found = map.find(name);
        if (found == map.end()) throw Engine::KeyNotFoundException("The given key '" + name + "' was not present in the dictionary.");
        for (const RewardInfo& entry : found->second)
            if (std::find(received.begin(), received.end(), entry.id) != received.end()) out.push_back(entry);
    }
    return out;
}

bool RewardsPool::IsReceived(const std::string& id)
{
    Data();
    if (IsMarkedReceived(id)) return true;
    auto database = Database();
    auto item = database ? database->Get(id) : nullptr;
    // The subscription's answer is not stored as a mark, so the item stops counting as received
    // when the subscription ends.
    if (item && item->IsPremium()) {
        auto store = General::Services::StoreManager();
        return store && store->HasAnyActiveSubscription();
    }
    return false;
}

// Reservations are not considered here; the one-list draw checks them itself.
bool RewardsPool::CanBeReceived(const RewardInfo& entry)
{
    if (!entry.isActive) return false;
    Data();
    if (IsMarkedReceived(entry.id)) return false;
    const auto& skipped = record_->skipped;
    if (std::find(skipped.begin(), skipped.end(), entry.id) != skipped.end()) return false;
    // An id the database lacks is not given out (the database logs it); a premium item is
    // never drawn, whatever the subscription.
    auto database = Database();
    auto item = database ? database->Get(entry.id) : nullptr;
    return item && !item->IsPremium();
}

// Each pass walks the list in order, and a pass that finds nothing loosens one restriction and
// tries again. For A, B, C with A received and B held by another meta, C is given. Once C is
// received too, B is released and the next pass gives it, so the other meta loses it. The loop
// ends because each retry has removed skip marks or a reservation, and neither is added after the
// first pass except on returning an entry.
std::optional<RewardInfo> RewardsPool::GetNextReward(const std::string& meta, const std::string& listName, bool skipReserved,
                                                     bool dontReserve)
{
    RewardsPoolSavedData& data = Data();
    for (;;) {
        const std::vector<RewardInfo>& list = ListOrThrow(listName);
        if (std::optional<std::string> held = data.GetReservedReward(meta)) {
            if (skipReserved) {
                // A skipped entry can come straight back: if it is the only one that can be given,
                // the walk finds nothing, its skip mark is cleared below and the second pass
                // returns it.
                data.skipped.push_back(*held);
            } else {
                // The held entry is returned without asking CanBeReceived, so it comes even if it
                // has since been switched off. A held id that this list lacks loses its
                // reservation below.
                for (const RewardInfo& entry : list)
                    if (entry.id == *held) return entry;
            }
            data.reserved.Erase(meta);
            Save();
        }
        for (const RewardInfo& entry : list) {
            if (!CanBeReceived(entry)) continue;
            std::optional<std::string> holder = data.GetReservedMeta(entry.id);
            if (holder && *holder != meta) continue;
            if (!dontReserve) ReserveReward(meta, entry.id);
            return entry;
        }
        auto inList = [&list](const std::string& id) {
            return std::any_of(list.begin(), list.end(), [&id](const RewardInfo& e) { return e.id == id; });
        };
        // Only this list's marks are cleared; skipped ids that are in other lists alone stay
        // skipped.
        if (std::any_of(data.skipped.begin(), data.skipped.end(), inList)) {
            std::erase_if(data.skipped, inList);
            Save();
            continue;
        }
        const RewardInfo* held = nullptr;
        for (const RewardInfo& entry : list)
            if (data.GetReservedMeta(entry.id)) {
                held = &entry;
                break;
            }
        if (!held) return std::nullopt;
        // One reservation is released per pass, so other metas lose no more than it takes to find
        // an entry. The pointer is into the list, not the record, and survives the erase.
        UnreserveReward(held->id);
    }
}

std::optional<RewardInfo> RewardsPool::GetNextReward(const std::string& meta, const std::vector<std::string>& listNames,
                                                     bool skipReserved, bool dontReserve)
{
    RewardsPoolSavedData& data = Data();
    const int n = static_cast<int>(listNames.size());
    for (;;) {
        if (n == 0) return std::nullopt;
        const int loop = data.GetCurrentLoop(meta);
        // While a reservation stands the meta stays on its current list, even when skipping; it
        // moves on once the reservation is gone. The clamp covers a meta with no index yet (-1
        // becomes 0) and a shorter set of lists than last time (4 with three lists becomes 2).
        if (data.GetReservedReward(meta)) {
            // The one-list draw either gives the held entry or drops the reservation.
            if (auto entry = GetNextReward(meta, listNames[std::clamp(loop, 0, n - 1)], skipReserved, dontReserve))
                return entry;
            continue;
        }
        // Starts after the last list and wraps to 0. With four lists and index 1 the order is 2,
        // 3, then downwards 1, 0; with index 3 it is 0, 1, 2, 3.
        const int start = loop + 1 < n ? loop + 1 : 0;
        auto tryList = [&](int index) -> std::optional<RewardInfo> {
            auto entry = GetNextReward(meta, listNames[index], skipReserved, dontReserve);
            if (entry) {
                // The index moves on even with dontReserve, so repeated draws that reserve nothing
                // still rotate through the lists.
                data.loops.InsertOrAssign(meta, index);
                Save();
            }
            return entry;
        };
        for (int index = start; index < n; ++index)
            if (auto entry = tryList(index)) return entry;
        for (int index = start - 1; index >= 0; --index)
            if (auto entry = tryList(index)) return entry;
        return std::nullopt;
    }
}

std::optional<IRewardsPool::Draws> RewardsPool::GetNextRewards(const std::vector<std::string>& listNames, bool dontReserve,
                                                              const std::vector<std::string>& metas)
{
    if (metas.empty() || listNames.empty()) return std::nullopt;
    Draws draws(metas.size());
    // Reserves even with dontReserve, because the reservations keep the metas apart: from X, Y the
    // first gets X and the second Y. With X alone, the second draw releases the first's hold and
    // both get X.
    draws[0] = GetNextReward(metas[0], listNames, false, false);
    if (!draws[0]) return draws;
    const int n = static_cast<int>(listNames.size());
    // Must be read after the first draw, which may have moved the index. The one-list draws below
    // leave the other metas' own indexes alone.
    const std::string& list = listNames[std::clamp(Data().GetCurrentLoop(metas[0]), 0, n - 1)];
    for (std::size_t i = 1; i < metas.size(); ++i) draws[i] = GetNextReward(metas[i], list, false, false);
    // This also ends a reservation that a meta already held before the call, if that is the entry
    // it was given.
    if (dontReserve)
        for (const auto& draw : draws)
            if (draw) UnreserveReward(draw->id);
    return draws;
}

bool RewardsPool::HasRewardFor(const std::string& meta, const std::string& listName)
{
    Question question(*this);
    return GetNextReward(meta, listName, false, true).has_value();
}

bool RewardsPool::HasRewardFor(const std::string& meta, const std::vector<std::string>& listNames)
{
    Question question(*this);
    return GetNextReward(meta, listNames, false, true).has_value();
}

void RewardsPool::MarkAsReceived(const std::string& id)
{
    // Without this the meta would be given the same entry again, since a held entry is returned
    // without a look at the received marks.
    UnreserveReward(id);
    Data().received.push_back(id);
    if (receivedIndexed_) ++receivedCounts_[id];
    Save();
}

void RewardsPool::MarkAsNotReceived(const std::string& id)
{
    auto& received = Data().received;
    auto found = std::find(received.begin(), received.end(), id);
    if (found != received.end()) {
        received.erase(found);
        // The count follows the list: an id marked twice goes from 2 to 1 and still counts as
        // received, and only the second call frees it.
        if (receivedIndexed_ && --receivedCounts_[id] <= 0) receivedCounts_.erase(id);
    }
    Save();
}

void RewardsPool::MarkAllAsNotReceived()
{
    Data().received.clear();
    // Empty counts match the empty list whether or not the index was built, so the flag can stay
    // as it is.
    receivedCounts_.clear();
    Save();
}

void RewardsPool::ReserveReward(const std::string& meta, const std::string& id)
{
    // Replaces whatever the meta held. Another meta holding the same id is not checked for, so two
    // can share one.
    Data().reserved.InsertOrAssign(meta, id);
    Save();
}

void RewardsPool::UnreserveReward(const std::string& id)
{
    RewardsPoolSavedData& data = Data();
    // This is a copy of the key, so it stays valid while the map erases its entry.
    std::optional<std::string> meta = data.GetReservedMeta(id);
    if (!meta) return;
    data.reserved.Erase(*meta);
    Save();
}

std::optional<std::string> RewardsPool::GetSelectedItem(const std::string& meta) { return Data().GetSelectedItem(meta); }

void RewardsPool::SetSelectedItem(const std::string& meta, const std::string& id)
{
    // The draws do not read the selection, and the id is stored without checking that it was
    // received.
    Data().selected.InsertOrAssign(meta, id);
    Save();
}

} // namespace Modules::Quillon::RewardsPool

using namespace Modules::Quillon::RewardsPool;

BRIM_INTERFACE(IRewardsPool, "Modules.Quillon.RewardsPool")
BRIM_ASSET(RewardsPool, "Modules.Quillon.RewardsPool",
           .Implements<IRewardsPool>()
               .Attribute(Modules::General::InitQueueServiceAttribute(IRewardsPool::InitQueueOrder,
                                                                      Engine::TypeOf<IRewardsPool>())))
