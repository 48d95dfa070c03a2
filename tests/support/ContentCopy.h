// A private copy of the repository's content folder that a test may damage: broken kits
// are made from the real one by editing, truncating or removing single files, so every
// other file stays as the game ships it.
#pragma once

#include "tests/support/EngineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

namespace BrimTest {

class ContentCopy {
public:
    explicit ContentCopy(const std::string& tag) : root_(FreshDataDir("content-" + tag))
    {
        std::filesystem::copy(ContentDir(), root_, std::filesystem::copy_options::recursive);
    }
    ~ContentCopy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ContentCopy(const ContentCopy&) = delete;
    ContentCopy& operator=(const ContentCopy&) = delete;

    const std::string& Root() const { return root_; }
    // A file below Resources/, by its path with extension ("Data/Heroes/Data_Heroes.json").
    std::string File(const std::string& resourceFile) const { return root_ + "/Resources/" + resourceFile; }

    std::string Read(const std::string& resourceFile) const
    {
        std::ifstream in(File(resourceFile), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void Write(const std::string& resourceFile, const std::string& text) const
    {
        std::ofstream(File(resourceFile), std::ios::binary | std::ios::trunc) << text;
    }
    // Replaces the first occurrence of `from`; the test fails when the file lacks it.
    void Replace(const std::string& resourceFile, const std::string& from, const std::string& to) const
    {
        std::string text = Read(resourceFile);
        const auto at = text.find(from);
        if (at == std::string::npos) {
            ADD_FAILURE() << resourceFile << " does not hold " << from;
            return;
        }
        Write(resourceFile, text.replace(at, from.size(), to));
    }
    // Replaces every match of `pattern` (ECMAScript); the test fails when there is none.
    void ReplaceEvery(const std::string& resourceFile, const std::string& pattern, const std::string& to) const
    {
        const std::string text = Read(resourceFile);
        const std::regex expression(pattern);
        if (!std::regex_search(text, expression)) {
            ADD_FAILURE() << resourceFile << " holds nothing that matches " << pattern;
            return;
        }
        Write(resourceFile, std::regex_replace(text, expression, to));
    }
    // Keeps the first half of the file, as an interrupted copy would.
    void Truncate(const std::string& resourceFile) const
    {
        const std::string text = Read(resourceFile);
        Write(resourceFile, text.substr(0, text.size() / 2));
    }
    void Remove(const std::string& resourceFile) const { std::filesystem::remove(File(resourceFile)); }

private:
    std::string root_;
};

// A test fixture `Base` (an EngineTest) run over a private copy of the kit, made before
// the engine starts; the test damages it through `kit`.
template <class Base>
class OnContentCopy : public Base {
protected:
    void Configure(Engine::RuntimeConfig& config) override
    {
        kit = std::make_unique<ContentCopy>("kit");
        config.contentDir = kit->Root();
    }
    void TearDown() override
    {
        Base::TearDown();
        kit.reset();
    }
    std::unique_ptr<ContentCopy> kit;
};

} // namespace BrimTest
