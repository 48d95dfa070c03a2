// Filling a record of 20 members from a JSON object through the member table's populate
// (the A/B records from the remote configuration, the developer menu's values file).
#include "framework/common/MemberTable.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Engine::Json::Value;

// Times filling one Record from a JSON object whose names partly differ in case from the table's.
// Members gives each member's name, reader and writer, Source gives the JSON, and Filled checks
// the result inside the loop. The array sizes here and the loop bounds in those three functions
// must change together.
struct Record {
    std::array<bool, 6> flags{};
    std::array<int, 6> counts{};
    std::array<std::string, 4> texts;
    std::array<std::vector<std::string>, 4> lists;
};

const Corvel::MemberTable<Record>& Members()
{
    // Built on the first call and shared afterwards; the benchmark makes that call before its
    // loop, so building the table is not timed.
    static const auto table = [] {
        Corvel::MemberTable<Record> t;
        // The lambdas copy i, and the writers also the name, because they run after this loop's
        // variables are gone.
        for (std::size_t i = 0; i < 6; ++i) {
            const std::string name = "isFlagNumber" + std::to_string(i);
            t.Add(
                name, [i](const Record& r) { return Value(r.flags[i]); },
                [i, name](Record& r, const Value& v) { r.flags[i] = Corvel::MemberJson::Bool(v, name); });
        }
        for (std::size_t i = 0; i < 6; ++i) {
            const std::string name = "countOnLevel" + std::to_string(i);
            t.Add(
                name, [i](const Record& r) { return Value(r.counts[i]); },
                [i, name](Record& r, const Value& v) { r.counts[i] = Corvel::MemberJson::Int32(v, name); });
        }
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string name = "TextMember" + std::to_string(i);
            t.Add(
                name, [i](const Record& r) { return Value(r.texts[i]); },
                [i, name](Record& r, const Value& v) { r.texts[i] = Corvel::MemberJson::String(v, name); });
        }
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string name = "EventList" + std::to_string(i);
            t.Add(
                name,
                [i](const Record& r) {
                    // Starts as an array, so an empty list still gives an array.
                    Value out = Value::array();
                    for (const auto& s : r.lists[i]) out.push_back(s);
                    return out;
                },
                [i, name](Record& r, const Value& v) { r.lists[i] = Corvel::MemberJson::StringList(v, name); });
        }
        return t;
    }();
    return table;
}

// The record's members, half of them in another case, as a remote configuration gives them.
Value Source()
{
    Value json = Value::object();
    // Odd indexes change case: the table's isFlagNumber1 arrives as isflagnumber1. With three
    // counts and all four lists, 10 of the 20 names differ.
    for (int i = 0; i < 6; ++i) json[(i % 2 ? "isflagnumber" : "isFlagNumber") + std::to_string(i)] = true;
    // Counts run from 1 to 6, so one left at its initial 0 is noticed even at index 0.
    for (int i = 0; i < 6; ++i) json[(i % 2 ? "COUNTONLEVEL" : "countOnLevel") + std::to_string(i)] = i + 1;
    for (int i = 0; i < 4; ++i) json["TextMember" + std::to_string(i)] = "value " + std::to_string(i);
    for (int i = 0; i < 4; ++i) json["eventList" + std::to_string(i)] = Value::array({"level_start", "level_finish", "chest_finish"});
    return json;
}

bool Filled(const Record& r)
{
    for (std::size_t i = 0; i < 6; ++i)
        if (!r.flags[i] || r.counts[i] != static_cast<int>(i) + 1) return false;
    // Texts are compared by value, lists by length alone.
    for (std::size_t i = 0; i < 4; ++i)
        if (r.texts[i] != "value " + std::to_string(i) || r.lists[i].size() != 3) return false;
    return true;
}

void BM_PopulateTwentyMembers(benchmark::State& state)
{
    const Value json = Source();
    const auto& table = Members();
    // Not reset between passes: one skipped member ends the run.
    int skipped = 0;
    const Corvel::MemberSkipped count = [&skipped](const std::string&, const std::string&) { ++skipped; };
    for (auto _ : state) {
        // A new record for each pass, so values from an earlier one cannot hide a member left
        // unfilled; its construction is timed too.
        Record record;
        table.PopulateEach(json, record, count);
        benchmark::DoNotOptimize(record);
        if (!Filled(record) || skipped != 0) {
            state.SkipWithError("the record was not filled from every member");
            break;
        }
    }
}
BENCHMARK(BM_PopulateTwentyMembers)->Unit(benchmark::kMicrosecond);

} // namespace
