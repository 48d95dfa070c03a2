// What the A/B-test service fills from the remote manifest: the project whose manifest it
// reads and the A/B records, each held under its own class. The game makes it at
// start-up and registers it in Services (least record: the manifest's address and
// schedule come with the A/B module).
#pragma once

#include "engine/types/TypeRegistry.h"
#include "framework/common/ModuleRecords.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Modules::AbTest {

class IAbTestServiceSettings {
public:
    virtual ~IAbTestServiceSettings() = default;
    // Part of the manifest's path.
    virtual const std::string& ProjectName() const = 0;
    // The records in the order given, each with its run-time class.
    virtual const std::vector<std::pair<Engine::TypeId, std::shared_ptr<General::IAbTestData>>>& TestData() const = 0;
};

class AbTestServiceSettings final : public Engine::Object, public IAbTestServiceSettings {
public:
    // A record that is not a registered object class is held under no class.
    AbTestServiceSettings(std::string projectName, const std::vector<std::shared_ptr<General::IAbTestData>>& testData);

    const std::string& ProjectName() const override { return projectName_; }
    const std::vector<std::pair<Engine::TypeId, std::shared_ptr<General::IAbTestData>>>& TestData() const override
    {
        return testData_;
    }

private:
    std::string projectName_;
    std::vector<std::pair<Engine::TypeId, std::shared_ptr<General::IAbTestData>>> testData_;
};

} // namespace Modules::AbTest
