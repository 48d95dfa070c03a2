#include "game/flow/LocalStorageDao.h"

#include "engine/content/Json.h"
#include "engine/core/Runtime.h"
#include "engine/io/AppPaths.h"
#include "engine/io/File.h"
#include "engine/log/Excerpt.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/threading/MainThread.h"
#include "engine/types/TypeRegistry.h"
#include "framework/common/CustomDebug.h"
#include "game/flow/DataCompressor.h"
#include "game/flow/FileHandling.h"
#include "game/flow/GameData.h"
#include "game/flow/JsonCustomResolver.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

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
    // How the text read; `error` when it is not a usable record, `damage` lists what a
    // usable one was read past.
    static GameDataRead FromJson(std::string_view json, GameDataVo& vo, std::string& error,
                                 std::vector<std::string>& damage)
    {
        const GameDataRead read = GameDataFromJson(json, vo, error, &damage);
        if (read != GameDataRead::Read || vo.PlayerVo) return read;
        error = "the record has no PlayerVo";
        return GameDataRead::NotARecord;
    }
    static Engine::DateTime Time(const GameDataVo& vo) { return vo.UtcTime; }
};

template <class T>
void DecodeUnguarded(StoredCopy<T>& copy, const std::string& text, bool compressed, bool withJson, DataStage& stage)
{
    std::string json;
    stage = DataStage::Deflate;
    try {
        json = compressed ? DataCompressor::UnzipStr2Str(text) : text;
    } catch (const DataCompressorException& e) {
        copy.failedStage = ToString(e.Stage());
        copy.error = e.what();
        return;
    }
    stage = DataStage::Json;
    std::string error;
    auto record = std::make_shared<T>();
    const GameDataRead read = StoredRecord<T>::FromJson(json, *record, error, copy.damage);
    if (read == GameDataRead::NotJson) {
        copy.failedStage = ToString(DataStage::Json);
        copy.error = "not JSON: " + error;
        copy.damage.clear();
        return;
    }
    // Only a report shows it: a load need not write the record out again.
    if (withJson) {
        Engine::Json::Value value;
        std::string ignored;
        if (Engine::Json::Parse(json, value, ignored))
            copy.json = value.dump(-1, ' ', false, Engine::Json::Value::error_handler_t::replace);
    }
    if (read == GameDataRead::NotARecord) {
        copy.failedStage = ToString(DataStage::Json);
        copy.error = "not a saved game: " + error;
        copy.damage.clear();
        return;
    }
    copy.record = std::move(record);
}

// Whatever a copy holds, and whatever a stage throws on it (a number beyond range, memory
// running out), only that copy is lost to the load, with the stage it got to.
template <class T>
void Decode(StoredCopy<T>& copy, const std::string& text, bool compressed, bool withJson)
{
    DataStage stage = DataStage::Deflate;
    auto failed = [&](const std::string& what) {
        copy.failedStage = ToString(stage);
        copy.error = what;
        copy.damage.clear();
        copy.record.reset();
    };
    try {
        DecodeUnguarded(copy, text, compressed, withJson, stage);
    } catch (const std::exception& e) {
        failed(stage == DataStage::Json ? "not JSON: " + std::string(e.what()) : std::string(e.what()));
    } catch (...) {
        failed("an exception of unknown type");
    }
}

std::atomic<std::uint64_t> g_savesAsked{0};
std::atomic<std::uint64_t> g_savesDone{0};

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Characters of a stage's error that a load reports.
constexpr std::size_t ErrorLength = 240;

std::string DamageText(const std::vector<std::string>& damage)
{
    std::string text;
    for (const std::string& d : damage) text += (text.empty() ? "" : "; ") + d;
    return text;
}

// The first name of "<base>", "<base>.1", "<base>.2", ... that nothing holds (not even a
// dangling link), so that a copy kept earlier is never replaced by a later one; empty when
// none is free.
std::string FreeName(const std::string& base)
{
    namespace fs = std::filesystem;
    for (int n = 0; n < 100000; ++n) {
        std::string name = n == 0 ? base : base + "." + std::to_string(n);
        std::error_code ec;
        if (fs::symlink_status(name, ec).type() == fs::file_type::not_found) return name;
    }
    return {};
}

// Moves the file to a free name of `base`; the name, or empty with `error` set.
std::string MoveToFreeName(const std::string& path, const std::string& base, std::string& error)
{
    const std::string name = FreeName(base);
    if (name.empty()) {
        error = "no free name '" + base + ".N' is left";
        return {};
    }
    try {
        Engine::File::Move(path, name, false);
        return name;
    } catch (const std::exception& e) {
        error = e.what();
        return {};
    }
}

// Writes the text as a new file under a free name of `base`; the name, or empty with `error` set.
std::string WriteToFreeName(const std::string& text, const std::string& base, std::string& error)
{
    const std::string name = FreeName(base);
    if (name.empty()) {
        error = "no free name '" + base + ".N' is left";
        return {};
    }
    if (FileHandling::CreateDirectoryIfDoesntExistAndWriteAllText(name, text)) return name;
    error = "it could not be written";
    return {};
}

// One save for the writer: the record's JSON, taken on the main thread, and what the store
// had to do first. Saves that queue up for the same file merge into the latest.
struct SaveJob {
    std::string path;
    std::string prefsKey;
    std::string json;
    bool compress = true;
    // The record could not be made: nothing is written, the save is reported failed.
    bool failed = false;
    bool moveFileAside = false;
    bool movePreferenceAside = false;
    // The preference's older contents were kept once this session (the store's own flag,
    // touched by the writer only).
    std::shared_ptr<bool> preferenceKeptStale;
    std::vector<std::function<void(bool, int)>> responses;
};

// Packs the record and stores both copies, in the order the store has always used (see
// LocalStorageDao.h); true when at least one copy was stored in full.
bool Store(const SaveJob& job)
{
    std::string text;
    try {
        text = job.compress ? DataCompressor::ZipStr2Str(job.json) : job.json;
    } catch (const std::exception& e) {
        CustomDebug::LogError(std::string("[LocalStorageDao] The saved game could not be packed: ") + e.what());
        return false;
    }
    const std::string& path = job.path;
    const std::string& key = job.prefsKey;
    if (job.moveFileAside) {
        // Kept for a look at what went wrong, instead of being overwritten.
        std::string error;
        if (Engine::File::Exists(path)) {
            const std::string aside = MoveToFreeName(path, path + ".corrupt", error);
            if (!aside.empty())
                CustomDebug::LogWarning("[LocalStorageDao] The saved game's damaged file was moved to " + Quoted(aside));
            else
                CustomDebug::LogError("[LocalStorageDao] The saved game's damaged file could not be moved aside (" +
                                      error + "); it is overwritten");
        }
    }
    if (job.movePreferenceAside) {
        std::string error;
        if (Engine::PlayerPrefs::HasKey(key)) {
            const std::string aside = WriteToFreeName(Engine::PlayerPrefs::GetString(key), path + ".preference.corrupt", error);
            if (!aside.empty())
                CustomDebug::LogWarning(std::string("[LocalStorageDao] The saved game's damaged preference ") +
                                        Quoted(key) + " was kept as " + Quoted(aside));
            else
                CustomDebug::LogError(std::string("[LocalStorageDao] The saved game's damaged preference ") + Quoted(key) +
                                      " could not be kept (" + error + "); it is overwritten");
        }
    }
    const bool fileStored = FileHandling::CreateDirectoryIfDoesntExistAndWriteAllText(path, text);
    if (!fileStored) CustomDebug::LogError("[LocalStorageDao] The saved game's file " + Quoted(path) + " was not written");

    const bool hadPreference = Engine::PlayerPrefs::HasKey(key);
    const std::string oldPreference = hadPreference && fileStored ? Engine::PlayerPrefs::GetString(key) : std::string();
    Engine::PlayerPrefs::SetString(key, text);
    const bool prefStored = Engine::PlayerPrefs::Save();
    if (!prefStored)
        CustomDebug::LogError(std::string("[LocalStorageDao] The saved game's preference ") + Quoted(key) +
                              " was not written to the disk");

    // The copy that failed still holds an older save, which may carry a later time than
    // this one: it must not be the one the next load takes.
    if (prefStored && !fileStored && Engine::File::Exists(path)) {
        std::string error;
        const std::string aside = MoveToFreeName(path, path + ".stale", error);
        if (!aside.empty())
            CustomDebug::LogWarning("[LocalStorageDao] The saved game's file could not take this save; its older "
                                    "contents were moved to " + Quoted(aside));
        else
            CustomDebug::LogError("[LocalStorageDao] The saved game's file could not take this save, nor be moved "
                                  "aside (" + error + "): the next start may load its older contents");
    }
    if (fileStored && !prefStored && hadPreference) {
        // Once a session: after the first failure the key holds only this session's saves,
        // and a store running in memory would otherwise leave a file at every save.
        std::string aside;
        std::string error;
        if (!*job.preferenceKeptStale) {
            aside = WriteToFreeName(oldPreference, path + ".stale", error);
            *job.preferenceKeptStale = true;
        }
        Engine::PlayerPrefs::DeleteKey(key);
        if (Engine::PlayerPrefs::Save())
            CustomDebug::LogWarning(std::string("[LocalStorageDao] The saved game's preference ") + Quoted(key) +
                                    " could not take this save and was deleted" +
                                    (aside.empty() ? std::string() : "; its older contents were kept as " + Quoted(aside)));
        else
            CustomDebug::LogError(std::string("[LocalStorageDao] The saved game's preference ") + Quoted(key) +
                                  " could not take this save, nor be deleted: if the store holds an older save, the "
                                  "next start may take it" +
                                  (aside.empty() ? std::string() : " (its contents were kept as " + Quoted(aside) + ")"));
    }
    return fileStored || prefStored;
}

// The one writer of the saved game, a thread of its own: saves are packed and written in
// the order they were asked for, a save still waiting takes the record of a later one for
// the same file (only the latest record matters), and each save is reported done on the
// main thread once the write that holds its record, or a later one, has finished.
class SaveWriter {
public:
    static SaveWriter& Instance()
    {
        static SaveWriter writer;
        return writer;
    }

    void Queue(SaveJob job)
    {
        {
            std::lock_guard lock(mutex_);
            if (!queue_.empty() && !queue_.back().failed && !job.failed && queue_.back().path == job.path) {
                SaveJob& waiting = queue_.back();
                waiting.json = std::move(job.json);
                waiting.moveFileAside = waiting.moveFileAside || job.moveFileAside;
                waiting.movePreferenceAside = waiting.movePreferenceAside || job.movePreferenceAside;
                for (auto& response : job.responses) waiting.responses.push_back(std::move(response));
            } else {
                queue_.push_back(std::move(job));
            }
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        wake_.notify_one();
    }

    // Blocks until nothing is queued or being written; with `report`, then reports every
    // finished save (main thread).
    void WaitForWrites(bool report)
    {
        {
            std::unique_lock lock(mutex_);
            idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
        }
        if (report) Report();
    }

    // Calls the responses of the finished saves, in order (main thread).
    void Report()
    {
        std::vector<std::pair<std::function<void(bool, int)>, bool>> finished;
        {
            std::lock_guard lock(mutex_);
            finished.swap(finished_);
        }
        for (auto& [response, stored] : finished) {
            ++g_savesDone;
            if (response) response(stored, stored ? 0 : 1);
        }
    }

    ~SaveWriter()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    SaveWriter()
    {
        // Everything asked for is on the disk before the preferences close.
        Engine::Runtime::ShuttingDown().Connect([this] { WaitForWrites(true); });
    }

    void Run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;
            SaveJob job = std::move(queue_.front());
            queue_.pop_front();
            writing_ = true;
            lock.unlock();
            bool stored = false;
            if (!job.failed) {
                try {
                    stored = Store(job);
                } catch (const std::exception& e) {
                    CustomDebug::LogError(std::string("[LocalStorageDao] The saved game could not be stored: ") + e.what());
                } catch (...) {
                    CustomDebug::LogError("[LocalStorageDao] The saved game could not be stored: an exception of unknown type");
                }
            }
            lock.lock();
            for (auto& response : job.responses) finished_.emplace_back(std::move(response), stored);
            lock.unlock();
            // Posted before the writer counts as idle: whoever waited for the writes finds
            // their reports queued for the next frame.
            Engine::MainThread::Post([] { Instance().Report(); });
            lock.lock();
            writing_ = false;
            if (queue_.empty()) idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<SaveJob> queue_;
    std::vector<std::pair<std::function<void(bool, int)>, bool>> finished_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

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
        if (!copy->damage.empty()) line += "; damaged: " + DamageText(copy->damage);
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
StoredCopies<T> LocalStorageDao<T>::ReadCopies(bool withJson) const
{
    // What was asked for is what a reader must find.
    SaveWriter::Instance().WaitForWrites(false);
    StoredCopies<T> copies;
    const std::string path = GetPath();
    copies.file.name = "file " + Quoted(path);
    copies.preference.name = std::string("preference ") + Quoted(PrefsKey);

    if (HasFile(path)) {
        copies.file.exists = true;
        std::optional<std::string> text;
        try {
            text = Engine::File::TryReadAllText(path);
        } catch (const std::exception& e) {
            copies.file.error = e.what();
        } catch (...) {
            copies.file.error = "an exception of unknown type";
        }
        if (text) Decode(copies.file, *text, compressData_, withJson);
        else {
            copies.file.failedStage = "read";
            if (copies.file.error.empty()) copies.file.error = "the file cannot be read";
        }
    }
    if (Engine::PlayerPrefs::HasKey(PrefsKey)) {
        copies.preference.exists = true;
        std::optional<std::string> text;
        try {
            text = Engine::PlayerPrefs::GetString(PrefsKey);
        } catch (const std::exception& e) {
            copies.preference.failedStage = "read";
            copies.preference.error = e.what();
        }
        if (text) Decode(copies.preference, *text, compressData_, withJson);
    }
    // What a damaged copy made a stage say may quote its bytes: printable, and in short.
    for (StoredCopy<T>* copy : {&copies.file, &copies.preference})
        if (!copy->error.empty()) copy->error = Engine::Excerpt(copy->error, ErrorLength);

    using Choice = typename StoredCopies<T>::Choice;
    // Clean copies first; a damaged one only when no clean one is there.
    for (const bool clean : {true, false}) {
        auto candidate = [clean](const StoredCopy<T>& copy) { return copy.record && copy.Clean() == clean; };
        const bool file = candidate(copies.file);
        const bool preference = candidate(copies.preference);
        if (file && preference)
            copies.choice = StoredRecord<T>::Time(*copies.file.record) > StoredRecord<T>::Time(*copies.preference.record)
                                ? Choice::File
                                : Choice::Preference;
        else if (file) copies.choice = Choice::File;
        else if (preference) copies.choice = Choice::Preference;
        if (copies.choice != Choice::None) break;
    }
    return copies;
}

template <class T>
void LocalStorageDao<T>::Load(typename IDao<T>::LoadResponse response, bool /*resolveProfileConflict*/,
                              bool /*onlyStore*/)
{
    WaitForWrites();
    StoredCopies<T> copies = ReadCopies(false);
    using Choice = typename StoredCopies<T>::Choice;
    const StoredCopy<T>* taken = copies.choice == Choice::File         ? &copies.file
                                 : copies.choice == Choice::Preference ? &copies.preference
                                                                       : nullptr;
    for (const StoredCopy<T>* copy : {&copies.file, &copies.preference}) {
        if (copy->exists && !copy->record)
            CustomDebug::LogError("[LocalStorageDao] The saved game's " + copy->name + " is skipped: reading stopped at " +
                                  copy->failedStage + ": " + copy->error);
        else if (copy->record && !copy->damage.empty())
            CustomDebug::LogError("[LocalStorageDao] The saved game's " + copy->name + " is damaged (" +
                                  DamageText(copy->damage) + "): " +
                                  (copy == taken ? std::string("it is used, no clean copy being there")
                                                 : taken ? "the " + taken->name + " is used" : std::string()));
    }
    moveFileAside_ = copies.file.exists && !copies.file.Clean();
    movePreferenceAside_ = copies.preference.exists && !copies.preference.Clean();
    if (response) response(true, copies.Chosen(), 0);
}

template <class T>
void LocalStorageDao<T>::Save(const T& vo, typename IDao<T>::SaveResponse response)
{
    ++g_savesAsked;
    SaveJob job;
    job.path = GetPath();
    job.prefsKey = PrefsKey;
    job.compress = compressData_;
    job.moveFileAside = std::exchange(moveFileAside_, false);
    job.movePreferenceAside = std::exchange(movePreferenceAside_, false);
    job.preferenceKeptStale = preferenceKeptStale_;
    job.responses.push_back(std::move(response));
    // The record as it stands now: the game goes on changing it while the writer works.
    try {
        job.json = StoredRecord<T>::ToJson(vo, *jsonSerializerSettings_);
    } catch (const std::exception& e) {
        CustomDebug::LogError(std::string("[LocalStorageDao] The saved game could not be packed: ") + e.what());
        job.failed = true;
    }
    SaveWriter::Instance().Queue(std::move(job));
}

template <class T>
void LocalStorageDao<T>::WaitForWrites()
{
    SaveWriter::Instance().WaitForWrites(true);
}

template <class T>
void LocalStorageDao<T>::Remove()
{
    // A save still being written would bring the record back.
    WaitForWrites();
    FileHandling::DeleteIfExists(GetPath());
    Engine::PlayerPrefs::DeleteKey(PrefsKey);
    Engine::PlayerPrefs::Save();
}

template struct StoredCopies<GameDataVo>;
template class LocalStorageDao<GameDataVo>;

std::string PackSavedGame(const GameDataVo& vo, const JsonSerializerSettings& settings)
{
    return DataCompressor::ZipStr2Str(StoredRecord<GameDataVo>::ToJson(vo, settings));
}

StoredCopy<GameDataVo> UnpackSavedGame(const std::string& text, bool withJson)
{
    StoredCopy<GameDataVo> copy;
    copy.exists = true;
    Decode(copy, text, true, withJson);
    return copy;
}

SaveCounts SavesSoFar() { return {g_savesAsked.load(), g_savesDone.load()}; }

std::vector<std::string> DescribeSavedGame()
{
    return GameDataLocalStorage(GameDataFileName, nullptr).ReadCopies().Describe();
}

} // namespace Brimrock::Flow

BRIM_INTERFACE(Brimrock::Flow::GameDataStorage, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::GameDataLocalStorage, "Brimrock.Flow", .Implements<Brimrock::Flow::GameDataStorage>())
