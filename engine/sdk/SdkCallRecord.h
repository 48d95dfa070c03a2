// The record of what reached the vendor SDKs that are not on the makers' native library
// (the analytics SDK with its crash reporter, the product-analytics SDK): one entry per
// call, in the order the calls came, from any thread. The stand-ins in FirebaseSdk.h and
// AmplitudeSdk.h write it; tests and the script's "sdk-calls" read it.
//
//   for (const auto& line : SdkCallRecord::Lines()) std::puts(line.c_str());
//   // Firebase.LogEvent("level_start", {"level_number": "1"})
//   // Amplitude.Init(***)
//
// Arguments that carry secrets (keys) are kept in the record but printed as "***". The
// runtime's shutdown clears the record (each run, and each test, starts empty).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Engine::Sdk {

// Named text values in order; a value may be missing.
using SdkParameters = std::vector<std::pair<std::string, std::optional<std::string>>>;
// null, a boolean, a whole number, a text, or named values.
using SdkValue = std::variant<std::monostate, bool, std::int64_t, std::string, SdkParameters>;

struct SdkCall {
    // "Firebase", "Amplitude".
    std::string sdk;
    std::string method;
    std::vector<SdkValue> args;
    // Positions of arguments printed as "***".
    std::vector<std::size_t> secretArguments;

    // Firebase.LogEvent("name", {"a": "1", "b": null}); a secret argument reads ***.
    std::string Text() const;
};

// The value as it reads in a record line: null, true, 12, "text", {"a": "1", "b": null}.
std::string SdkValueText(const SdkValue& value);

class SdkCallRecord {
public:
    static void Add(SdkCall call);
    static std::vector<SdkCall> Calls();
    // The calls of one SDK, or of one SDK's method.
    static std::vector<SdkCall> CallsOf(const std::string& sdk, const std::string& method = {});
    // SdkCall::Text of each call.
    static std::vector<std::string> Lines();
    static void Clear();
};

} // namespace Engine::Sdk
