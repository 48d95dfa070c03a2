// Test helper: captures every log entry emitted while it is alive.
//
//   LogCapture capture;               // console muted while alive
//   RunSomething();
//   EXPECT_TRUE(capture.Contains(LogType::Warning, "missing"));
#pragma once

#include "engine/log/LogSink.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace Engine {

class LogCapture {
public:
    // muteConsole: switch the console sink off until destruction (then restore it).
    explicit LogCapture(bool muteConsole = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy of the entries so far, in arrival order. Context pointers are not dereferenceable.
    std::vector<LogEntry> Entries() const;
    std::size_t Size() const;
    std::size_t Count(LogType type) const;
    // True when an entry of this type has the substring in its message.
    bool Contains(LogType type, std::string_view substring) const;
    // True when any entry, whatever its type, has the substring.
    bool ContainsAny(std::string_view substring) const;
    void Clear();

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
    bool restoreConsole_ = false;
    bool previousConsole_ = true;
};

} // namespace Engine
