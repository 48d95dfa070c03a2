// The store of the saved game. Each save writes the record as packed text (DataCompressor)
// twice: to the file persistent-data folder + fileName ("/gamedata") and to the preference
// "GameData", flushed at once. A load reads both and takes the file copy only when its
// UtcTime is strictly later than the preference copy's (equal times take the preference).
//
// A copy that cannot be used (the file cannot be read; not Base64; not a raw DEFLATE
// stream; not JSON of the record; a record without PlayerVo) is skipped with an error
// naming the copy and the stage; the other copy, or none, is used. A bad file copy is
// moved to "gamedata.corrupt" (replacing an older one) by the next save, before that save
// writes the file.
//
// The file is written to "<file>.tmp" and renamed over it, so a crash leaves the old or the
// new text. A copy that cannot be stored is logged as an error naming it; a save reports
// (true, 0) when at least one copy was stored in full and (false, 1) when neither was.
// Main thread only: loads and saves complete before they return.
#pragma once

#include "engine/core/DateTime.h"
#include "engine/types/Object.h"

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
    // The record's JSON, compact, whenever the text unpacked to JSON.
    std::string json;
    // The record, when the copy is usable.
    std::shared_ptr<T> record;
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
    // stopped, its UtcTime and its JSON), then "load takes: ...".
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

private:
    bool compressData_ = true;
    std::string fileName_;
    std::shared_ptr<JsonSerializerSettings> jsonSerializerSettings_;
    // The last load found the file copy unusable: the next save moves it aside first.
    bool moveFileAside_ = false;
};

struct GameDataVo;
using GameDataLocalStorage = LocalStorageDao<GameDataVo>;
using GameDataStorage = ILocalStorageDao<GameDataVo>;

// The saved game's file, under the persistent-data folder.
inline constexpr const char* GameDataFileName = "/gamedata";

// The report of StoredCopies::Describe for the saved game as it is stored now.
std::vector<std::string> DescribeSavedGame();

} // namespace Brimrock::Flow
