// Build-level facts: the switches compiled into the build and the key-value list that
// the build pipeline writes into the text asset "jenkins_build_info"; the per-store
// application identity of the store-target settings asset; and two tables of text
// tags (colour tags and localization placeholders).
#pragma once

#include "engine/core/Reflect.h"
#include "framework/common/ScriptableSingleton.h"

#include <functional>
#include <map>
#include <stdexcept>
#include <string>

namespace Corvel {

class NotImplementedException : public std::logic_error {
public:
    explicit NotImplementedException(const std::string& message = "The method or operation is not implemented.")
        : std::logic_error(message) {}
};

class BuildInfo {
public:
    static constexpr bool IsDebugBuild = false;
    static constexpr bool IsUaBuild = true;
    static constexpr bool IsChinaBuild = false;

    static constexpr const char* BuildNumberKey = "BuildNumber";
    static constexpr const char* BranchKey = "GitBranch";
    static constexpr const char* GitCommitHashKey = "GitCommitHash";
    static constexpr const char* BuildInfoFileResourcePath = "jenkins_build_info";

    // Loaded on first use and kept for the process; empty when the asset is missing
    // (it is not looked for again) or its text is not a JSON object of texts.
    static const std::map<std::string, std::string>& BuildInfoDictionary();
    // The empty string for an absent key.
    static std::string GetInfoByKey(const std::string& key);

    // Forgets the loaded dictionary (tests only).
    static void ResetForTests();
};

// The store a build is made for, as the platform bridge reports it.
enum class AndroidTarget : int { None = 0, GooglePlay = 1, Amazon = 2, Samsung = 3, Huawei = 4 };

class TargetSettings final : public ScriptableSingleton<TargetSettings> {
public:
    struct PlatformSettings {
        std::string applicationIdentifier;
        std::string applicationName;
        std::string applicationCompany;
        std::string engineProjectId;
        std::string versionName;
        BRIM_FIELDS(applicationIdentifier, applicationName, applicationCompany, engineProjectId, versionName)
    };

    PlatformSettings iosSettings; // kept for the editor; never chosen
    PlatformSettings androidSettings;
    PlatformSettings amazonSettings;
    PlatformSettings huaweiSettings;
    BRIM_FIELDS(iosSettings, androidSettings, amazonSettings, huaweiSettings)

    // The record of the build's store target; a target without a record (None,
    // Samsung) throws NotImplementedException.
    const PlatformSettings& Settings() const;

    static std::string ApplicationIdentifier() { return Instance()->Settings().applicationIdentifier; }
    static std::string ApplicationName() { return Instance()->Settings().applicationName; }
    static std::string ApplicationCompany() { return Instance()->Settings().applicationCompany; }
    static std::string EngineProjectId() { return Instance()->Settings().engineProjectId; }
    static std::string VersionName() { return Instance()->Settings().versionName; }

    // The store-target query. GooglePlay until the platform bridge installs its own.
    static AndroidTarget StoreTarget();
    static void SetStoreTargetSource(std::function<AndroidTarget()> source);
};

struct Constants {
    // "^C" and eight hexadecimal digits: red, green, blue, alpha.
    struct TextColorTags {
        static constexpr const char* GRAY = "^C666666FF";
        static constexpr const char* GREEN = "^C64B804FF";
        static constexpr const char* BLUE = "^C0EB0EAFF";
        static constexpr const char* YELLOW = "^CFFFF00FF";
        static constexpr const char* LIGHT_GRAY = "^CBBBBBBFF";
        static constexpr const char* LIGHT_GREEN = "^C439A04AA";
        static constexpr const char* LIGHT_GRAY_SECOND_VERSION = "^C666666AA";
        static constexpr const char* LIGHT_BLUE_SECOND_VERSION = "^C0EB0EAAA";
        static constexpr const char* PERKS_DESK_GRAY = "^C5778A6FF";
        static constexpr const char* WHITE = "^CFFFFFFFF";
    };
    // Placeholders that localized texts carry.
    struct LocalizationTags {
        static constexpr const char* LINE = "%tag_line%";
        static constexpr const char* COMMA = "%tag_comma%";
        static constexpr const char* USER = "%tag_user%";
        static constexpr const char* TARGET = "%tag_target%";
        static constexpr const char* TYPE = "%tag_type%";
        static constexpr const char* KEY = "%tag_key%";
        static constexpr const char* NUMBER = "%tag_number%";
        static constexpr const char* START_COLOR = "%tag_start_color%";
        static constexpr const char* END_COLOR = "%tag_end_color%";
    };
};

} // namespace Corvel
