#include "game/flow/LocalStorageDao.h"

#include "engine/content/Json.h"
#include "engine/io/AppPaths.h"
#include "engine/io/File.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/DataCompressor.h"
#include "game/flow/FileHandling.h"
#include "game/flow/GameData.h"
#include "game/flow/JsonCustomResolver.h"

#include <exception>

namespace Brimrock::Flow {

using Corvel::CustomDebug;

namespace {

// What the store needs to know of its record type.
template <class T>
struct StoredRecord;

template <>
struct StoredRecord<GameDataVo> {
    static std::string ToJson(const GameDataVo& vo, const JsonSerializerSettings& settings)
    {
        return GameDataToJson(vo, settings);
    }
    // False with `error` when the JSON is not a usable record.
    static bool FromJson(const Engine::Json::Value& json, GameDataVo& vo, std::string& error)
    {
        if (!GameDataFromJson(json, vo, error)) return false;
        if (vo.PlayerVo) return true;
        error = "the record has no PlayerVo";
        return false;
    }
    static Engine::DateTime Time(const GameDataVo& vo) { return vo.UtcTime; }
};

template <class T>
void Decode(StoredCopy<T>& copy, const std::string& text, bool compressed)
{
    std::string json;
    try {
        json = compressed ? DataCompressor::UnzipStr2Str(text) : text;
    } catch (const DataCompressorException& e) {
        copy.failedStage = ToString(e.Stage());
        copy.error = e.what();
        return;
    }
    Engine::Json::Value value;
    std::string error;
    if (!Engine::Json::Parse(json, value, error)) {
        copy.failedStage = ToString(DataStage::Json);
        copy.error = "not JSON: " + error;
        return;
    }
    copy.json = value.dump(-1, ' ', false, Engine::Json::Value::error_handler_t::replace);
    auto record = std::make_shared<T>();
    if (!StoredRecord<T>::FromJson(value, *record, error)) {
        copy.failedStage = ToString(DataStage::Json);
        copy.error = "not a saved game: " + error;
        return;
    }
    copy.record = std::move(record);
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

template <class T>
std::shared_ptr<T> StoredCopies<T>::Chosen() const
{
    switch (choice) {
    case Choice::File: return file.record;
    case Choice::Preference: return preference.record;
    case Choice::None: break;
    }
    return nullptr;
}

template <class T>
std::vector<std::string> StoredCopies<T>::Describe() const
{
    std::vector<std::string> lines;
    for (const StoredCopy<T>* copy : {&file, &preference}) {
        std::string line = copy->name + ": ";
        if (!copy->exists) {
            lines.push_back(line + "absent");
            continue;
        }
        line += "present";
        if (!copy->failedStage.empty()) line += "; reading stopped at " + copy->failedStage + ": " + copy->error;
        if (copy->record) line += "; UtcTime " + StoredRecord<T>::Time(*copy->record).ToIso8601(true);
        if (!copy->json.empty()) line += "; " + copy->json;
        lines.push_back(std::move(line));
    }
    switch (choice) {
    case Choice::File: lines.push_back("load takes: " + file.name); break;
    case Choice::Preference: lines.push_back("load takes: " + preference.name); break;
    case Choice::None: lines.push_back("load takes: neither (the default record)"); break;
    }
    return lines;
}

template <class T>
LocalStorageDao<T>::LocalStorageDao(std::string fileName, std::shared_ptr<JsonSerializerSettings> jsonSerializerSettings)
    : fileName_(std::move(fileName)), jsonSerializerSettings_(std::move(jsonSerializerSettings))
{
    if (!jsonSerializerSettings_) jsonSerializerSettings_ = std::make_shared<JsonSerializerSettings>();
}

template <class T>
std::string LocalStorageDao<T>::GetPath() const
{
    return Engine::AppPaths::PersistentDataPath() + fileName_;
}

template <class T>
bool LocalStorageDao<T>::HasFile(const std::string& path)
{
    return Engine::File::Exists(path);
}

template <class T>
StoredCopies<T> LocalStorageDao<T>::ReadCopies() const
{
    StoredCopies<T> copies;
    const std::string path = GetPath();
    copies.file.name = "file " + Quoted(path);
    copies.preference.name = std::string("preference ") + Quoted(PrefsKey);

    if (HasFile(path)) {
        copies.file.exists = true;
        std::string text;
        try {
            text = Engine::File::ReadAllText(path);
            Decode(copies.file, text, compressData_);
        } catch (const std::exception& e) {
            copies.file.failedStage = "read";
            copies.file.error = e.what();
        }
    }
    if (Engine::PlayerPrefs::HasKey(PrefsKey)) {
        copies.preference.exists = true;
        Decode(copies.preference, Engine::PlayerPrefs::GetString(PrefsKey), compressData_);
    }

    using Choice = typename StoredCopies<T>::Choice;
    const auto& fileRecord = copies.file.record;
    const auto& prefRecord = copies.preference.record;
    if (fileRecord && prefRecord)
        copies.choice = StoredRecord<T>::Time(*fileRecord) > StoredRecord<T>::Time(*prefRecord) ? Choice::File
                                                                                                 : Choice::Preference;
    else if (fileRecord) copies.choice = Choice::File;
    else if (prefRecord) copies.choice = Choice::Preference;
    return copies;
}

template <class T>
void LocalStorageDao<T>::Load(typename IDao<T>::LoadResponse response, bool /*resolveProfileConflict*/,
                              bool /*onlyStore*/)
{
    StoredCopies<T> copies = ReadCopies();
    for (const StoredCopy<T>* copy : {&copies.file, &copies.preference})
        if (copy->exists && !copy->record)
            CustomDebug::LogError("[LocalStorageDao] The saved game's " + copy->name + " is skipped: reading stopped at " +
                                  copy->failedStage + ": " + copy->error);
    moveFileAside_ = copies.file.exists && !copies.file.record;
    if (response) response(true, copies.Chosen(), 0);
}

template <class T>
void LocalStorageDao<T>::Save(const T& vo, typename IDao<T>::SaveResponse response)
{
    std::string text;
    try {
        const std::string json = StoredRecord<T>::ToJson(vo, *jsonSerializerSettings_);
        text = compressData_ ? DataCompressor::ZipStr2Str(json) : json;
    } catch (const std::exception& e) {
        CustomDebug::LogError(std::string("[LocalStorageDao] The saved game could not be packed: ") + e.what());
        if (response) response(false, 1);
        return;
    }

    const std::string path = GetPath();
    if (moveFileAside_) {
        // Kept for a look at what went wrong, instead of being overwritten.
        try {
            if (HasFile(path)) Engine::File::Move(path, path + ".corrupt", true);
            CustomDebug::LogWarning("[LocalStorageDao] The unreadable saved game file was moved to " +
                                    Quoted(path + ".corrupt"));
        } catch (const std::exception& e) {
            CustomDebug::LogError("[LocalStorageDao] The unreadable saved game file could not be moved aside (" +
                                  std::string(e.what()) + "); it is overwritten");
        }
        moveFileAside_ = false;
    }
    const bool fileStored = FileHandling::CreateDirectoryIfDoesntExistAndWriteAllText(path, text);
    if (!fileStored) CustomDebug::LogError("[LocalStorageDao] The saved game's file " + Quoted(path) + " was not written");

    Engine::PlayerPrefs::SetString(PrefsKey, text);
    const bool prefStored = Engine::PlayerPrefs::Save();
    if (!prefStored)
        CustomDebug::LogError(std::string("[LocalStorageDao] The saved game's preference ") + Quoted(PrefsKey) +
                              " was not written to the disk");

    const bool stored = fileStored || prefStored;
    if (response) response(stored, stored ? 0 : 1);
}

template <class T>
void LocalStorageDao<T>::Remove()
{
    FileHandling::DeleteIfExists(GetPath());
    Engine::PlayerPrefs::DeleteKey(PrefsKey);
    Engine::PlayerPrefs::Save();
}

template struct StoredCopies<GameDataVo>;
template class LocalStorageDao<GameDataVo>;

std::vector<std::string> DescribeSavedGame()
{
    return GameDataLocalStorage(GameDataFileName, nullptr).ReadCopies().Describe();
}

} // namespace Brimrock::Flow

BRIM_INTERFACE(Brimrock::Flow::GameDataStorage, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::GameDataLocalStorage, "Brimrock.Flow", .Implements<Brimrock::Flow::GameDataStorage>())
