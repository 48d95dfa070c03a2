// The crash reporter's stand-in on this machine: a log sink that keeps every exception
// the engine logs (a component's error caught by the frame loop, Debug::LogException
// anywhere) as a report under "[Crashlytics]", as the phone's crash reporter hears of
// errors that nothing caught.
//
//   CrashReporter::Install();                  // once, at start-up (again: nothing)
//   button->onClick.AddListener([] { throw std::runtime_error("test"); });
//   ... the frame loop logs the error ...
//   CrashReporter::Reports().back().message    // "std::runtime_error: test"
//
// Only exceptions are reported; errors, warnings and other lines are not. Safe from any
// thread. The runtime's shutdown clears the reports, not the installation.
#pragma once

#include <exception>
#include <string>
#include <thread>
#include <vector>

namespace Engine::Sdk {

struct CrashReport {
    // The log entry's text: "<exception type>: <message>".
    std::string message;
    std::thread::id thread;

    // "[Crashlytics] <message>".
    std::string Text() const;
};

class CrashReporter {
public:
    static constexpr const char* Tag = "[Crashlytics]";

    // Adds the sink to the engine's log; a second call changes nothing.
    static void Install();
    static void Uninstall();
    static bool IsInstalled();

    // An exception handed over directly, as if it had been logged (installed or not).
    static void RecordException(const std::exception& exception);

    static std::vector<CrashReport> Reports();
    // CrashReport::Text of each report.
    static std::vector<std::string> Lines();
    static void Clear();
};

} // namespace Engine::Sdk
