/*
 * Answers two questions about the build: the texts stored under its info keys, and which store's
 * identity record applies. The key lookup parses a JSON text asset on first use and serves later
 * calls from a cache. The settings record is picked by asking a replaceable source function for
 * the store target.
 */
#include "framework/common/BuildInfo.h"

#include "engine/content/Asset.h"
#include "engine/content/Json.h"
#include "engine/content/Resources.h"
#include "engine/content/Serialization.h"
#include "framework/common/CustomDebug.h"

#include <optional>

namespace Corvel {

namespace {

// An unset optional means not read yet, while an empty map means read without result; that
// difference stops a failed read from being repeated.
std::optional<std::map<std::string, std::string>>& BuildInfoCache()
{
    static std::optional<std::map<std::string, std::string>> cache;
    return cache;
}

std::map<std::string, std::string> ReadBuildInfo()
{
    std::map<std::string, std::string> out;
    auto asset = Engine::Resources::Load<Engine::TextAsset>(BuildInfo::BuildInfoFileResourcePath);
    if (!asset) return out;
    Engine::Json::Value root;
    std::string error;
    if (!Engine::Json::Parse(asset->Text(), root, error) || !root.is_object()) {
        CustomDebug::LogError(std::string("[BuildInfo] ") + BuildInfo::BuildInfoFileResourcePath +
                              " is not a JSON object of texts" + (error.empty() ? std::string() : ": " + error));
        return out;
    }
    for (auto it = root.begin(); it != root.end(); ++it) {
        // One bad value costs only its own entry: {"BuildNumber": "12", "GitBranch": 5} keeps
        // BuildNumber and logs an error for GitBranch.
        if (it.value().is_string()) out[it.key()] = it.value().get<std::string>();
        else CustomDebug::LogError("[BuildInfo] the value of '" + it.key() + "' is not a text");
    }
    return out;
}

std::function<AndroidTarget()>& StoreTargetSource()
{
    static std::function<AndroidTarget()> source;
    return source;
}

} // namespace

const std::map<std::string, std::string>& BuildInfo::BuildInfoDictionary()
{
    auto& cache = BuildInfoCache();
    if (!cache) cache = ReadBuildInfo();
    return *cache;
}

std::string BuildInfo::GetInfoByKey(const std::string& key)
{
    const auto& info = BuildInfoDictionary();
    auto it = info.find(key);
    return it == info.end() ? std::string() : it->second;
}

// Destroys the cached map, so references obtained earlier from BuildInfoDictionary must not be
// used afterwards.
void BuildInfo::ResetForTests() { BuildInfoCache().reset(); }

const TargetSettings::PlatformSettings& TargetSettings::Settings() const
{
    switch (StoreTarget()) {
    case AndroidTarget::GooglePlay: return androidSettings;
    case AndroidTarget::Amazon: return amazonSettings;
    case AndroidTarget::Huawei: return huaweiSettings;
    default: break;
    }
    throw NotImplementedException();
}

AndroidTarget TargetSettings::StoreTarget()
{
    const auto& source = StoreTargetSource();
    // The source is asked on every call and its answer is not kept, so a newly installed source
    // takes effect at once. Installing an empty function brings back GooglePlay.
    return source ? source() : AndroidTarget::GooglePlay;
}

void TargetSettings::SetStoreTargetSource(std::function<AndroidTarget()> source) { StoreTargetSource() = std::move(source); }

} // namespace Corvel

BRIM_ASSET(Corvel::TargetSettings, "Modules.Corvel")
