/*
 * Turns character records into what the game asks of them: ids, spreadsheet stats, aim priorities,
 * upgrade rows and saved hero progress. The info classes work on their own fields, while the
 * upgrade look-ups read the tables authored in HeroesData. Saved progress has no copy in memory: a
 * read parses the whole preference and a write replaces it whole. A change to one hero therefore
 * goes read, modify, write, and the read sets damaged text aside before the write can replace it.
 */
#include "game/services/data/CharacterRecords.h"

#include "engine/content/Json.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "framework/storage/CustomPlayerPrefs.h"

#include <limits>

namespace Brimrock::Data {

namespace {

// One left-to-right pass: text that only forms the prefix once a match is cut out stays.
std::string WithoutPrefix(const std::string& name, const std::string& prefix)
{
    // With the hero prefix of 18 characters, "Data_Heroes_Infos_Knight" matches at 0, so nothing
    // is appended, from becomes 18 and the tail "Knight" is the result. A match further in is cut
    // out too. The prefix must not be empty, or the search would never advance.
    std::string out;
    std::size_t from = 0;
    for (auto at = name.find(prefix); at != std::string::npos; at = name.find(prefix, from)) {
        out.append(name, from, at - from);
        from = at + prefix.size();
    }
    out.append(name, from, std::string::npos);
    return out;
}

} // namespace

std::string HeroInfo::Id() const { return WithoutPrefix(Name(), IdPrefix); }

float HeroInfo::AttackDistance() const { return std::numeric_limits<float>::max(); }

void HeroInfo::SetRemoteData(const CharacterRemoteData& row)
{
    // Writes the hero's own fields, since the overridden reads answer from these and not from the
    // base values. Stats not named here keep their authored values.
    baseStats.hp = row.hp;
    baseStats.atk = row.atk;
    baseStats.atkSpeed = row.atkSpeed;
    baseStats.movementSpeed = row.movementSpeed;
    radius = row.atkRadius;
}

std::string EnemyInfo::Id() const { return WithoutPrefix(Name(), IdPrefix); }

bool EnemyInfo::IsBoss() const { return dynamic_cast<const BossEnemyInfo*>(this) != nullptr; }

const std::map<HeroAttackType, int>& EnemyInfo::HeroAimPriorities() const
{
    // Refilled on each call, so edits to the list show up, and assignment lets the later entry
    // win. This const read changes the record, so threads must not share it unguarded.
    for (const HeroAimPriority& entry : heroAimPriorities) prioritiesCache_[entry.HeroAttack] = entry.AimPriority;
    return prioritiesCache_;
}

void EnemyInfo::SetRemoteData(const CharacterRemoteData& row)
{
    baseStats.hp = row.hp;
    baseStats.atk = row.atk;
    baseStats.atkSpeed = row.atkSpeed;
    baseStats.movementSpeed = row.movementSpeed;
    // The same column that sets a hero's radius sets an enemy's attack distance.
    attackDistance = row.atkRadius;
}

const SquadCardUpgrade* HeroesData::GetUpgradeInfoForLevel(const std::string& cardId, int level) const
{
    SquadCardUpgradeDataPtr table;
    if (!upgradePathsByIds.TryGetValue(cardId, table)) {
        Corvel::CustomDebug::LogWarning("No upgrade data for " + cardId);
        return nullptr;
    }
    // Tested after the look-up, so an unknown card with a negative level logs and returns nothing
    // instead of throwing.
    if (level < 0)
        throw Engine::ArgumentOutOfRangeException("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (!table || level >= static_cast<int>(table->Upgrades.size())) return nullptr;
    return &table->Upgrades[static_cast<std::size_t>(level)];
}

bool HeroesData::IsFinalUpgrade(const std::string& cardId, int level) const
{
    SquadCardUpgradeDataPtr table;
    if (!upgradePathsByIds.TryGetValue(cardId, table) || !table) return true;
    // With 5 rows, level 4 is final. The size is cast before the subtraction, so an empty table
    // gives -1 and level 0 is final, where an unsigned 0 - 1 would wrap.
    return level >= static_cast<int>(table->Upgrades.size()) - 1;
}

namespace {

// Keeps text the game could not read beside the preference before anything rewrites it:
// under "<key>.unreadable", or the first "<key>.unreadable.N" that is free, so an earlier
// copy is never overwritten. Text already kept is not kept twice.
void KeepUnreadable(const std::string& key, const std::string& text)
{
    constexpr int MaxCopies = 100;
    for (int n = 0; n < MaxCopies; ++n) {
        const std::string copy = key + ".unreadable" + (n == 0 ? std::string() : "." + std::to_string(n));
        if (!Corvel::CustomPlayerPrefs::HasKey(copy)) {
            Corvel::CustomPlayerPrefs::SetString(copy, text);
            Corvel::CustomDebug::LogWarning("[HeroesData] The unreadable hero progress is kept under \"" + copy + "\"");
            return;
        }
        // Progress is parsed again on every read, so without this test the same damaged text would
        // take a new slot each time.
        if (Corvel::CustomPlayerPrefs::GetString(copy, "") == text) return;
    }
}

} // namespace

HeroesProgress HeroesData::HeroesPersistentData()
{
    HeroesProgress progress;
    const std::string text = Corvel::CustomPlayerPrefs::GetString(PersistentDataKey, "");
    if (text.empty()) return progress;
    Engine::Json::Value json;
    std::string error;
    if (!Engine::Json::Parse(text, json, error) || !json.is_object()) {
        // A damaged preference must not stop the game: the heroes start over, and the
        // text stays where a later version or a person can still read it.
        Corvel::CustomDebug::LogError("[HeroesData] HeroesPersistentData: the saved hero progress cannot be read (" +
                                      (error.empty() ? std::string("expected an object") : error) +
                                      "); starting with no progress");
        KeepUnreadable(PersistentDataKey, text);
        return progress;
    }
    // One damaged hero does not cost the others their progress.
    bool damaged = false;
    // Each entry gets its own context, so one hero's errors do not reject the next.
    for (auto it = json.begin(); it != json.end(); ++it) {
        Engine::Json::ReadContext ctx;
        ctx.file = PersistentDataKey;
        ctx.where = it.key();
        HeroPersistentData hero;
        Engine::Json::Read(it.value(), hero, ctx);
        if (!ctx.Ok()) {
            Corvel::CustomDebug::LogError("[HeroesData] HeroesPersistentData: the saved progress of hero \"" + it.key() +
                                          "\" cannot be read (" + ctx.errors.front() + "); that hero starts over");
            damaged = true;
            continue;
        }
        progress[it.key()] = std::move(hero);
    }
    // Keeps the whole text once, however many heroes failed.
    if (damaged) KeepUnreadable(PersistentDataKey, text);
    return progress;
}

void HeroesData::SetHeroesPersistentData(const HeroesProgress& progress)
{
    Engine::Json::Value json = Engine::Json::Value::object();
    Engine::Json::WriteContext ctx;
    Engine::Json::Write(json, progress, ctx);
    Corvel::CustomPlayerPrefs::SetString(PersistentDataKey, Engine::Json::Dump(json), false);
}

HeroPersistentData HeroesData::GetItemPersistentData(const std::string& id)
{
    HeroesProgress progress = HeroesPersistentData();
    if (progress.find(id) == progress.end()) {
        progress[id] = HeroPersistentData{};
        SetHeroesPersistentData(progress);
        // Reads back what was just stored, so a first request for a hero also writes the
        // preference.
        progress = HeroesPersistentData();
    }
    return progress[id];
}

void HeroesData::SetItemPersistentData(const std::string& id, const HeroPersistentData& data)
{
    HeroesProgress progress = HeroesPersistentData();
    progress[id] = data;
    SetHeroesPersistentData(progress);
}

void HeroesData::IncreaseItemUpgradeLevel(const std::string& id, int increaseLevelsCount)
{
    // This is a copy, so the raised level counts only once stored. A hero without a record starts
    // at 0, and adding 2 saves level 2.
    HeroPersistentData record = GetItemPersistentData(id);
    record.level += increaseLevelsCount;
    SetItemPersistentData(id, record);
}

} // namespace Brimrock::Data
