// The store of the saved game. Each save writes the record as packed text (DataCompressor)
// twice: to the file persistent-data folder + fileName ("/gamedata") and to the preference
// "GameData", flushed at once.
//
// A load reads and decodes both copies, each inside its own guard, so nothing a copy holds
// can stop a start. A copy that cannot be used (the file cannot be read; not Base64; not a
// raw DEFLATE stream; not JSON of the record; a record without PlayerVo) is skipped with an
// error naming the copy and the stage. A copy that reads but is damaged (a member missing
// or unknown, a negative currency amount: see GameData.h) is named in an error with each
// damaged member's place. A load takes the later of the clean copies (the file only when its
// UtcTime is strictly later; equal times take the preference); with no clean copy, the later
// of the damaged ones; with neither, none.
//
// A copy a load found unusable or damaged is kept before the next save replaces it: the
// file is moved to the first free name of "gamedata.corrupt", "gamedata.corrupt.1", ...,
// the preference's text written to the first free one of "gamedata.preference.corrupt", ...
//
// The file is written through Engine::File::WriteAllTextAtomic, so a crash leaves the old or
// the new text. A copy that cannot be stored is logged as an error naming it; a save reports
// (true, 0) when at least one copy was stored in full and (false, 1) when neither was. When
// one copy is stored and the other is not, the other's old contents must not win the next
// load (its UtcTime may be later, the clock having gone back): the file is moved to the
// first free name of "gamedata.stale", "gamedata.stale.1", ...; the preference's old text
// is written to such a file (once a session) and the key deleted.
// A save takes the record's JSON on the calling (main) thread, so the game may change the
// record at once; one writer thread packs it and stores both copies, saves in the order
// they were asked for. A save still waiting when a later one comes for the same file takes
// the later record: both are reported done when that write finishes. The response runs on
// the main thread (its queue, at the start of a frame) once the write holding the save's
// record, or a later one, has finished: after a crash, the stored record is never older
// than the last save reported done. Loads, ReadCopies and Remove wait for the writes asked
// for before them; the runtime's shutdown waits for all of them.
#pragma once

#include "engine/core/DateTime.h"
#include "engine/types/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Brimrock::Flow {

class JsonSerializerSettings;

template <class T>
class IDao {
public:
    using SaveResponse = std::function<void(bool success, int responseCode)>;
    using LoadResponse = std::function<void(bool success, std::shared_ptr<T> vo, int responseCode)>;

    virtual ~IDao() = default;
    virtual void Save(const T& vo, SaveResponse response) = 0;
    // `vo` is none when no usable copy is stored.
    virtual void Load(LoadResponse response, bool resolveProfileConflict, bool onlyStore) = 0;
    virtual void Remove() = 0;
};

template <class T>
class ILocalStorageDao : public IDao<T> {};

template <class T>
class ICloudStorageDao : public IDao<T> {};

// One stored copy as a load finds it.
template <class T>
struct StoredCopy {
    // "the file '<path>'" or "the preference 'GameData'".
    std::string name;
    bool exists = false;
    // Where reading stopped ("read", "Base64", "DEFLATE", "JSON"); empty when it did not.
    std::string failedStage;
    std::string error;
    // The damage of a copy that reads, one "place: what" each (see GameData.h).
    std::vector<std::string> damage;
    // The record's JSON, compact, whenever the text unpacked to JSON.
    std::string json;
    // The record, when the copy is usable.
    std::shared_ptr<T> record;

    bool Clean() const { return record && damage.empty(); }
};

template <class T>
struct StoredCopies {
    enum class Choice { None, File, Preference };

    StoredCopy<T> file;
    StoredCopy<T> preference;
    Choice choice = Choice::None;

    // The chosen record, or none.
    std::shared_ptr<T> Chosen() const;
    // One line per copy ("file '<path>': ..." with its state, the stage where reading
    // stopped, its damage, its UtcTime and its JSON), then "load takes: ...".
    std::vector<std::string> Describe() const;
};

template <class T>
class LocalStorageDao final : public Engine::Object, public ILocalStorageDao<T> {
public:
    static constexpr const char* PrefsKey = "GameData";

    LocalStorageDao(std::string fileName, std::shared_ptr<JsonSerializerSettings> jsonSerializerSettings);

    void Save(const T& vo, typename IDao<T>::SaveResponse response) override;
    void Load(typename IDao<T>::LoadResponse response, bool resolveProfileConflict, bool onlyStore) override;
    void Remove() override;

    // The persistent-data folder followed directly by the file name.
    std::string GetPath() const;
    static bool HasFile(const std::string& path);

    // Both copies read and decoded and the choice a load makes, without logging or
    // changing anything.
    StoredCopies<T> ReadCopies() const;

    // Blocks until every save asked for so far is written, then runs the responses of the
    // finished ones (main thread).
    static void WaitForWrites();

private:
    bool compressData_ = true;
    std::string fileName_;
    std::shared_ptr<JsonSerializerSettings> jsonSerializerSettings_;
    // The last load found that copy unusable or damaged: the next save keeps it first.
    bool moveFileAside_ = false;
    bool movePreferenceAside_ = false;
    // The preference's older contents were written to a stale file once this session (the
    // writer's to set).
    std::shared_ptr<bool> preferenceKeptStale_ = std::make_shared<bool>(false);
};

struct GameDataVo;
using GameDataLocalStorage = LocalStorageDao<GameDataVo>;
using GameDataStorage = ILocalStorageDao<GameDataVo>;

// The saved game's file, under the persistent-data folder.
inline constexpr const char* GameDataFileName = "/gamedata";

// The report of StoredCopies::Describe for the saved game as it is stored now.
std::vector<std::string> DescribeSavedGame();

// The saves of this process so far, for tools that watch a run: asked for, and reported
// done (the response called, stored or not).
struct SaveCounts {
    std::uint64_t asked = 0;
    std::uint64_t done = 0;
};
SaveCounts SavesSoFar();

} // namespace Brimrock::Flow
