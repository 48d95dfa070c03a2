// com.zunkit.ZuNotificationManager.ZuNotificationManager: the older notification path,
// where the native library schedules and repeats notifications itself. The calls are
// recorded; nothing is shown.
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

void InstallZuNotificationManager(NativeSimulator& sim)
{
    using T = JavaType;
    SimClass cls;
    cls.name = "com.zunkit.ZuNotificationManager.ZuNotificationManager";
    cls.methods["ZuNotificationInit"] = {{}, T::Void, {}};
    // Key, id, icon, view icon and view background texture names, title, title colour,
    // description, description colour (0xAARRGGBB), fire date text, days repeat, custom
    // view factory class.
    cls.methods["ZuNotificationScheduleLocalNotification"] = {
        {T::String, T::String, T::String, T::String, T::String, T::String, T::Int, T::String, T::Int, T::String, T::Int,
         T::String},
        T::Void,
        {}};
    cls.methods["ZuNotificationCancelAllLocalNotificationWithKey"] = {{T::String}, T::Void, {}};
    sim.AddClass(std::move(cls));
}

} // namespace Engine::Sdk::Internal
