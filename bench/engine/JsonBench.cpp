// Reading JSON: objects with many members must parse and answer look-ups in time linear in
// their size (a saved game or a content file may hold a hundred thousand members), while
// the small objects that content is made of stay as quick as before.
#include "engine/content/Json.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace Engine;

namespace {

namespace fs = std::filesystem;

std::string Key(long i) { return "Card_Kind_" + std::to_string(i); }

// {"Card_Kind_0":0,"Card_Kind_1":1,...}
std::string ObjectText(long members)
{
    std::string text = "{";
    for (long i = 0; i < members; ++i) {
        if (i) text += ',';
        text += '"' + Key(i) + "\":" + std::to_string(i % 50);
    }
    return text + "}";
}

void BM_ParseObjectMembers(benchmark::State& state)
{
    const long members = state.range(0);
    const std::string text = ObjectText(members);
    for (auto _ : state) {
        Json::Value value;
        std::string error;
        if (!Json::Parse(text, value, error) || !value.is_object() || static_cast<long>(value.size()) != members) {
            state.SkipWithError(("the object did not parse whole: " + error).c_str());
            break;
        }
        // Authored order is kept.
        if (value.begin().key() != Key(0) || (--value.end()).key() != Key(members - 1)) {
            state.SkipWithError("the members lost their order");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * members);
    state.SetComplexityN(members);
}
BENCHMARK(BM_ParseObjectMembers)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Arg(2000000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Every member found by name once: what a reader that walks its own fields does.
void BM_FindEveryMember(benchmark::State& state)
{
    const long members = state.range(0);
    Json::Value value;
    std::string error;
    if (!Json::Parse(ObjectText(members), value, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::string> keys;
    for (long i = 0; i < members; ++i) keys.push_back(Key(i));
    for (auto _ : state) {
        long found = 0;
        for (const std::string& key : keys) found += value.find(key) != value.end();
        if (found != members) {
            state.SkipWithError("a member was not found");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * members);
    state.SetComplexityN(members);
}
BENCHMARK(BM_FindEveryMember)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The game's own content: every JSON file under Resources parsed, and every member of every
// object looked up by name, as the field readers do. This is the hot path of a level load.
void BM_ParseAndReadContent(benchmark::State& state)
{
    std::vector<std::string> texts;
    const fs::path root = fs::path(BRIM_CONTENT_DIR_DEFAULT) / "Resources";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        texts.push_back(text.str());
    }
    if (texts.size() < 100) {
        state.SkipWithError("the content folder was not found");
        return;
    }
    std::size_t bytes = 0;
    for (const auto& text : texts) bytes += text.size();
    for (auto _ : state) {
        long lookups = 0;
        for (const std::string& text : texts) {
            Json::Value value;
            std::string error;
            if (!Json::Parse(text, value, error)) {
                state.SkipWithError(("a content file does not parse: " + error).c_str());
                return;
            }
            // Walk every object and find each of its members by name.
            std::vector<const Json::Value*> pending{&value};
            while (!pending.empty()) {
                const Json::Value* v = pending.back();
                pending.pop_back();
                if (v->is_object()) {
                    for (auto it = v->begin(); it != v->end(); ++it) {
                        lookups += v->find(it.key()) != v->end();
                        pending.push_back(&it.value());
                    }
                } else if (v->is_array()) {
                    for (const auto& item : *v) pending.push_back(&item);
                }
            }
        }
        benchmark::DoNotOptimize(lookups);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["files"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_ParseAndReadContent)->Unit(benchmark::kMillisecond);

} // namespace
