// What the A/B-test service keeps between starts, at data-state path
// "ab_service_data_storage" (written through to the preferences):
//   {"ManifestVersion": text|null, "ManifestData": stored manifest|null}
#pragma once

#include "framework/startup/ModuleContracts.h"

#include <memory>
#include <optional>
#include <string>

namespace Modules::AbTest {

class AbTestServiceData final : public Engine::Object, public General::IAbTestServiceData {
public:
    std::optional<std::string> manifestVersion;
    std::optional<Engine::Json::Value> manifestData;

    const std::optional<std::string>& ManifestVersion() const override { return manifestVersion; }
    const std::optional<Engine::Json::Value>& ManifestData() const override { return manifestData; }
    bool IsModified() const override { return modified_; }
    void SetModified() override { modified_ = true; }
    // The stored manifest's group and tag; none without manifest data or when it cannot be
    // read (logged).
    std::shared_ptr<General::IAbTestManifestInfo> GetManifestInfo() const override;

    Engine::Json::Value ToJson() const;
    // A member of the wrong form is left out with a log line; the other is kept.
    static std::shared_ptr<AbTestServiceData> FromJson(const Engine::Json::Value& json);

private:
    bool modified_ = false;
};

} // namespace Modules::AbTest
