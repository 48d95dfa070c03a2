/*
 * Answers questions about level content: a location's difficulty and mobs, the current location,
 * the mana for a room, chapter progress and the next spawn pattern. Most methods only read their
 * record. SetCurrentChapter and GetCurrentSpawnPattern also change it: the first replaces the
 * current chapter's locations, the second keeps a list of used patterns that steers its later
 * calls. A bad chapter index mostly throws, while a stored level out of range is pulled back into
 * it.
 */
#include "game/services/data/LevelRecords.h"

#include "engine/core/Application.h"
#include "engine/math/Mathf.h"
#include "engine/types/Exceptions.h"
#include "framework/common/Collections.h"
#include "framework/storage/CustomPlayerPrefs.h"

#include <algorithm>

namespace Brimrock::Data {

const std::vector<EnemyType>& AllEnemyTypes()
{
    // Built once, on the first call, by doubling from 1 up to StumpTutorialBoss: 1, 2, 4 and so
    // on. This relies on that type being the highest flag; one added above it would be left out
    // here and so in GetMobsIdsByTypesMask.
    static const std::vector<EnemyType> all = [] {
        std::vector<EnemyType> out;
        for (int flag = 1; flag <= static_cast<int>(EnemyType::StumpTutorialBoss); flag <<= 1)
            out.push_back(static_cast<EnemyType>(flag));
        return out;
    }();
    return all;
}

float Location::GetCurrentDifficulty(int roomIndex) const
{
    // Room numbers start at 1, so room 1 has the start difficulty. With levelsCount 10, room 6
    // gives t = 5 / 10 = 0.5, and a range from 1 to 3 gives difficulty 2. The clamp holds later
    // rooms at the end difficulty, and the check on levelsCount avoids a division by zero.
    const float t = levelsCount > 0 ? Engine::Mathf::Clamp01(static_cast<float>(roomIndex - 1) / static_cast<float>(levelsCount))
                                    : 0.0f;
    return startDifficulty + (endDifficulty - startDifficulty) * t;
}

std::vector<std::string> Location::GetPreinstalledMaps(int roomNumber) const
{
    std::vector<std::string> paths;
    std::vector<AssetLinkWrapper> links;
    // A room without preinstalled maps is a normal case and gives an empty list.
    if (!preinstalledMaps.TryGetValue(roomNumber, links)) return paths;
    for (AssetLinkWrapper& wrapper : links) paths.push_back(wrapper.link.ResourcePath());
    return paths;
}

std::vector<std::string> Location::GetMobsIdsByTypesMask(int mask) const
{
    std::vector<std::string> ids;
    for (EnemyType type : AllEnemyTypes()) {
        const int flag = static_cast<int>(type);
        MobsList mobs;
        if (!mobsIds.TryGetValue(type, mobs)) continue;
        // Mask 0 stands for no filter and takes every type. Otherwise the type's bit must be set:
        // mask 5 takes the types with flags 1 and 4. The ids come in flag order, and an id listed
        // under two types appears twice.
        if (mask != 0 && (mask & flag) != flag) continue;
        ids.insert(ids.end(), mobs.mobsIds.begin(), mobs.mobsIds.end());
    }
    return ids;
}

Engine::GameObject* Location::GetSpecialObjectByType(SpecialObjectType type) const
{
    Engine::Handle<Engine::GameObject> object;
    return specialObjectsIds.TryGetValue(type, object) ? object.Get() : nullptr;
}

LocationPtr LocationsData::CurrentLocation() const
{
    // Must come before the clamp: an empty list would give it an upper bound of -1 below its lower
    // bound of 0.
    if (locationsSequence.empty())
        throw Engine::ArgumentOutOfRangeException("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    // A stored level outside the list (an older build, a hand-edited preference) must not
    // end the run: it reads as the nearest location.
    const int stored = Corvel::CustomPlayerPrefs::GetInt(CurrentLevelKey, 0);
    // With 3 locations a stored 7 reads as 2 and a stored -1 as 0. The stored preference itself is
    // not corrected.
    const int index = std::clamp(stored, 0, static_cast<int>(locationsSequence.size()) - 1);
    return locationsSequence[static_cast<std::size_t>(index)];
}

std::string LocationsData::TestMap() const { return Engine::Application::IsEditor() ? testMap : std::string(); }

float LocationsData::GetMaxManaForRoom(int roomIndex) const
{
    // Besides giving the default, this keeps std::prev below from stepping back in an empty table.
    if (maxManaForLevels.Count() == 0) return 1.0f;
    float value = 0.0f;
    // The table is keyed by room number from 1, so roomIndex 0 looks up key 1.
    if (maxManaForLevels.TryGetValue(roomIndex + 1, value)) return value;
    return std::prev(maxManaForLevels.end())->second; // the largest room number
}

bool ChapterData::HasNextChapter(int chapterIndex) const
{
    return chapterIndex < static_cast<int>(adventureLocations.size());
}

void ChapterData::SetCurrentChapter(int chapter)
{
    // A negative chapter throws, but one past the last is ignored and the current locations stay
    // as they were.
    if (chapter < 0) throw Engine::ArgumentOutOfRangeException("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    if (chapter < static_cast<int>(adventureLocations.size()))
        currentChapterLocations = adventureLocations[static_cast<std::size_t>(chapter)];
}

namespace {

// The bounds check shared by the chapter queries. The reference points into the list, so it holds
// only while the list is unchanged.
const LocationsDataPtr& ChapterAt(const std::vector<LocationsDataPtr>& chapters, int index)
{
    if (index < 0 || index >= static_cast<int>(chapters.size()))
        throw Engine::ArgumentOutOfRangeException("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
    return chapters[static_cast<std::size_t>(index)];
}

// An empty chapter entry counts as having no locations.
int LocationCount(const LocationsDataPtr& chapter) { return chapter ? static_cast<int>(chapter->locationsSequence.size()) : 0; }

} // namespace

bool ChapterData::IsLocationsInChapterComplete(int chapterIndex, int locationIndex) const
{
    // The index has to be past the last location: with 5 locations, index 5 is complete and index
    // 4 is not.
    return locationIndex >= LocationCount(ChapterAt(adventureLocations, chapterIndex));
}

int ChapterData::GetLocationCountInPreviousChapters(int chapterIndex) const
{
    int count = 0;
    // The sum includes chapterIndex itself: for chapters of 3, 4 and 5 locations, index 1 gives 7.
    // An index past the last chapter throws when the loop reaches it.
    for (int i = 0; i <= chapterIndex; ++i) count += LocationCount(ChapterAt(adventureLocations, i));
    return count;
}

SpawnPatternPtr SpawnPatternsData::GetCurrentSpawnPattern(bool ignoreRoomNumbers, RoomSize roomSize, int roomIndex)
{
    // In the editor the test pattern skips the filters below and is not noted as used.
    if (useTestPattern && Engine::Application::IsEditor()) return testPattern;

    std::vector<SpawnPatternPtr> suitable;
    for (const SpawnPatternPtr& pattern : spawnPatterns) {
        if (!pattern || !pattern->enabled || pattern->levelSize != roomSize) continue;
        // Both room limits are inclusive.
        if (!ignoreRoomNumbers && (roomIndex < pattern->minRoomNumber || roomIndex > pattern->maxRoomNumber)) continue;
        suitable.push_back(pattern);
    }
    if (suitable.empty()) return nullptr;

    auto isUsed = [this](const SpawnPatternPtr& p) {
        // Compares pointers, so a pattern counts as used only if it is the same object, not one
        // with equal contents.
        return std::find(usedPatterns.begin(), usedPatterns.end(), p) != usedPatterns.end();
    };
    // Works on a copy, because the full list is needed again if every fitting pattern turns out to
    // be used.
    std::vector<SpawnPatternPtr> fresh = suitable;
    if (usedPatterns.size() != spawnPatterns.size() && spawnPatterns.size() >= 2)
        fresh.erase(std::remove_if(fresh.begin(), fresh.end(), isUsed), fresh.end());
    if (fresh.empty()) {
        // Every fitting pattern has been used: start this room kind over.
        usedPatterns.erase(std::remove_if(usedPatterns.begin(), usedPatterns.end(),
                                          [roomSize](const SpawnPatternPtr& p) { return p && p->levelSize == roomSize; }),
                           usedPatterns.end());
        fresh = suitable;
    }
    SpawnPatternPtr chosen = Corvel::ArrayExtension::RandomObject(fresh);
    // Noted so that later calls can pass over it. It is never null, since null entries were
    // filtered out above.
    usedPatterns.push_back(chosen);
    return chosen;
}

} // namespace Brimrock::Data
