/*
 * Keeps a process-wide list of SDK calls behind one mutex and turns its entries into text on
 * request. Add appends under the lock and Calls copies the list under it; CallsOf and Lines work
 * on such a copy, so filtering and formatting run without holding the lock. The first access also
 * connects Clear to the runtime's shutdown.
 */
#include "engine/sdk/SdkCallRecord.h"

#include "engine/core/Runtime.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <mutex>

namespace Engine::Sdk {

namespace {

struct Record {
    std::mutex mutex;
    std::vector<SdkCall> calls;
};

Record& TheRecord()
{
    // Allocated once and never deleted, so the mutex and list outlive the destruction of other
    // statics at process exit.
    static auto* record = new Record();
    // The comma expression yields true after Connect, so the static's initialiser connects the
    // handler just once, whichever thread arrives first.
    static const bool hooked = (Runtime::ShuttingDown().Connect([] { SdkCallRecord::Clear(); }), true);
    (void)hooked;
    return *record;
}

std::string Quoted(const std::string& text)
{
    // Invalid UTF-8 becomes the replacement character; with the default handler dump would throw.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string SdkValueText(const SdkValue& value)
{
    struct Text {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(std::int64_t v) const { return std::to_string(v); }
        std::string operator()(const std::string& v) const { return Quoted(v); }
        std::string operator()(const SdkParameters& v) const
        {
            std::string out = "{";
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i) out += ", ";
                out += Quoted(v[i].first) + ": " + (v[i].second ? Quoted(*v[i].second) : std::string("null"));
            }
            return out + "}";
        }
    };
    return std::visit(Text{}, value);
}

std::string SdkCall::Text() const
{
    std::string out = sdk + "." + method + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        // Positions count from 0: with secretArguments {0}, arguments "k" and 12 print as (***,
        // 12). A position past the last argument matches nothing.
        const bool secret = std::find(secretArguments.begin(), secretArguments.end(), i) != secretArguments.end();
        out += secret ? std::string("***") : SdkValueText(args[i]);
    }
    return out + ")";
}

void SdkCallRecord::Add(SdkCall call)
{
    auto& record = TheRecord();
    std::lock_guard lock(record.mutex);
    record.calls.push_back(std::move(call));
}

std::vector<SdkCall> SdkCallRecord::Calls()
{
    auto& record = TheRecord();
    std::lock_guard lock(record.mutex);
    return record.calls;
}

std::vector<SdkCall> SdkCallRecord::CallsOf(const std::string& sdk, const std::string& method)
{
    std::vector<SdkCall> out;
    // Moving is fine here because Calls returned a copy; the record keeps its entries.
    for (auto& call : Calls())
        if (call.sdk == sdk && (method.empty() || call.method == method)) out.push_back(std::move(call));
    return out;
}

std::vector<std::string> SdkCallRecord::Lines()
{
    std::vector<std::string> lines;
    for (const auto& call : Calls()) lines.push_back(call.Text());
    return lines;
}

void SdkCallRecord::Clear()
{
    auto& record = TheRecord();
    std::lock_guard lock(record.mutex);
    record.calls.clear();
}

} // namespace Engine::Sdk
