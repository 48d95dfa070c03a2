// What the SIGKILL loops share: the folder they write into and one kill of a writer child
// that reports each finished save (an int) through a pipe. The checks after a kill are
// each loop's own.
#pragma once

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace KillLoop {

// `dir` made if missing, or with `dir` empty a fresh temporary folder named after
// `prefix`; nullopt (with the system's message on stderr) when neither can be made.
inline std::optional<std::string> PrepareDir(const std::string& dir, const char* prefix)
{
    namespace fs = std::filesystem;
    std::string path = dir;
    if (path.empty()) {
        path = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!::mkdtemp(path.data())) {
            std::perror("mkdtemp");
            return std::nullopt;
        }
    }
    std::error_code error;
    fs::create_directories(path, error);
    if (error) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.message().c_str());
        return std::nullopt;
    }
    return path;
}

struct Kill {
    // Every value the child wrote before it died, in order.
    std::vector<int> reports;
    // The child's wait status: WIFSIGNALED unless it ended by itself first.
    int status = 0;
};

// Forks a child that runs `writer(reportFd)` (it must never return), kills it after a
// random delay of up to `maxDelayMs` and collects its reports. Nothing of the parent's
// runtime may be open across the fork. nullopt on a failed pipe or fork.
inline std::optional<Kill> ForkAndKill(const std::function<void(int reportFd)>& writer, std::mt19937& random,
                                       int maxDelayMs)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        std::perror("pipe");
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        writer(pipeFds[1]);
        ::_exit(4);
    }
    ::close(pipeFds[1]);
    std::uniform_int_distribution<int> delayUs(0, maxDelayMs * 1000);
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    ::kill(child, SIGKILL);
    Kill kill;
    ::waitpid(child, &kill.status, 0);
    for (int value = 0; ::read(pipeFds[0], &value, sizeof value) == sizeof value;) kill.reports.push_back(value);
    ::close(pipeFds[0]);
    return kill;
}

} // namespace KillLoop
