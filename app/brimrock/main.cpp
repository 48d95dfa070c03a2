// The game's main job. Headless by default: boots the engine over the content
// folder, starts the framework's module services, loads the start scene, runs frames
// and prints a one-line summary.
#include "app/brimrock/Boot.h"
#include "engine/content/Resources.h"
#include "engine/core/Application.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/io/AppPaths.h"
#include "engine/io/Directory.h"
#include "engine/log/Debug.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <string>

namespace {

struct Options {
    long long frames = 600;
    unsigned seed = 0;
    std::string dataDir;
    std::string contentDir;
    std::string scene = "Boot";
};

int Run(const Options& options)
{
    Engine::RuntimeConfig config;
    config.seed = options.seed;
    config.contentDir = options.contentDir;
    config.persistentDataDir = options.dataDir;
    Engine::Runtime::Initialize(config);

    if (!Engine::Directory::Exists(Engine::AppPaths::ContentPath())) {
        std::fprintf(stderr, "brimrock: the content folder '%s' does not exist\n", Engine::AppPaths::ContentPath().c_str());
        Engine::Runtime::Shutdown();
        return 2;
    }
    // The module services start before the first scene, as on the phone; what the
    // queue makes survives scene loads.
    Brimrock::FrameworkBoot boot;
    boot.Start();

    Engine::Scene* scene = Engine::SceneManager::LoadScene(options.scene);
    if (!scene || scene->RootCount() == 0) {
        std::fprintf(stderr, "brimrock: the start scene '%s' could not be loaded\n", options.scene.c_str());
        Engine::Runtime::Shutdown();
        return 3;
    }
    const long long ran = Engine::Runtime::Run(options.frames);
    std::printf("brimrock: scene '%s', %lld frames, %.2f s of game time, %zu objects, seed %u\n",
                scene->Name().c_str(), ran, Engine::Time::ScaledTimeAsDouble(), Engine::Runtime::LiveObjectCount(),
                options.seed);
    const int code = Engine::Application::ExitCode();
    Engine::Runtime::Shutdown();
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    CLI::App app{"Brimrock main job (headless)"};
    Options options;
    app.add_option("--frames", options.frames, "Frames to run")->check(CLI::NonNegativeNumber);
    app.add_option("--seed", options.seed, "Seed of the shared random generator");
    app.add_option("--data-dir", options.dataDir, "Persistent-data folder (created when missing)");
    app.add_option("--content-dir", options.contentDir, "Content folder (default: $BRIM_CONTENT_DIR or ./content)");
    app.add_option("--scene", options.scene, "Start scene");
    CLI11_PARSE(app, argc, argv);
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brimrock: fatal error: %s\n", e.what());
        return 1;
    }
}
