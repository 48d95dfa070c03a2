#include "modules/abtest/AbTestServiceSettings.h"

namespace Modules::AbTest {

AbTestServiceSettings::AbTestServiceSettings(std::string projectName,
                                             const std::vector<std::shared_ptr<General::IAbTestData>>& testData)
    : projectName_(std::move(projectName))
{
    for (const auto& data : testData) {
        const auto* object = dynamic_cast<const Engine::Object*>(data.get());
        testData_.emplace_back(object ? object->GetType() : nullptr, data);
    }
}

} // namespace Modules::AbTest

BRIM_INTERFACE(Modules::AbTest::IAbTestServiceSettings, "Modules.AbTest")
BRIM_TYPE(Modules::AbTest::AbTestServiceSettings, "Modules.AbTest",
          .Implements<Modules::AbTest::IAbTestServiceSettings>().NoDefaultCtor())
