// A runtime with the repository's content and the menu host made from its "DevMenu"
// template, open, so that its controls take clicks; a log that callbacks write to.
#pragma once

#include "devtools/uamenu/DevContent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UaMenuTest {

using namespace Modules::UaMenu;

class HostTest : public BrimTest::EngineTest {
public:
    void SetUp() override
    {
        BrimTest::EngineTest::SetUp();
        host = DevContent::Instance();
        ASSERT_NE(host, nullptr);
        host->SetActive(true);
    }

    // Space-separated notes since the last Take.
    void Note(const std::string& entry) { notes.push_back(entry); }
    std::string Take()
    {
        std::string out;
        for (const auto& entry : notes) out += (out.empty() ? "" : " ") + entry;
        notes.clear();
        return out;
    }

    template <class V, class M>
    V* ViewOf(const std::shared_ptr<M>& model) const
    {
        return model ? dynamic_cast<V*>(model->widgetInstance.Get()) : nullptr;
    }

    DevContent* host = nullptr;
    std::vector<std::string> notes;
};

} // namespace UaMenuTest
