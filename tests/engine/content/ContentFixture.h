#pragma once

#include "tests/support/EngineFixture.h"

namespace ContentTest {

// The engine over the test's own small content folder.
class FixtureContent : public BrimTest::EngineTest {
protected:
    void Configure(Engine::RuntimeConfig& config) override { config.contentDir = BRIM_CONTENT_FIXTURES; }
};

} // namespace ContentTest
