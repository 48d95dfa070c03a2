// The level service of the services hub: the saved number of the current level and the
// one live level (load, start, finish, dispose), whose result is a LevelCompleteData.
#pragma once

namespace Brimrock::Level {

class LevelController;

class ILevelService {
public:
    virtual ~ILevelService() = default;

    // In slot order.
    // The analytics level number: the current level plus the locations of every chapter
    // before `chapterIndex`.
    virtual int GetAbsoluteLevelForChapter(int chapterIndex) = 0;
    // The 0-based index into the data hub's location list, kept in the preference
    // "current_level"; clamped into that list when read and when written.
    virtual int CurrentLevel() const = 0;
    virtual void SetCurrentLevel(int value) = 0;
    // The live level, or nullptr between levels.
    virtual LevelController* ActiveLevelController() const = 0;
    // Destroys the live level, creates the next one, publishes the level start and spawns
    // the squad.
    virtual void PreloadCurrentLevel() = 0;
    // Work of the current level's start done ahead, while the screen that leads to it
    // still shows: at once, the bakes of its first room's maps started on the workers;
    // on the next frame, the squad's templates loaded. The start takes what is ready and
    // does the rest itself; nothing of the level's play changes.
    virtual void PrepareCurrentLevel() = 0;
    // PreloadCurrentLevel when no level is live; nothing otherwise.
    virtual void StartLevel() = 0;
    // Advances the current level on a win and publishes the level-finished event; a level
    // finishes at most once.
    virtual void FinishLevel(bool isWin) = 0;
    // Releases the live level's stuck projectiles and destroys the level object.
    virtual void DisposeActiveLevel() = 0;
};

} // namespace Brimrock::Level
