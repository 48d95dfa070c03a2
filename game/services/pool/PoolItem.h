// The tag the scene-object pool puts on every object it makes: the pool key (the
// template's resource path), a unique id, and the effect regulator found on the object
// when it was made (its pending timed return is cancelled when the object goes back).
// The owning object is the component's GetGameObject().
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflect.h"
#include "game/services/data/VfxRegulator.h"

#include <string>

namespace Brimrock::Services {

class PoolItem : public Engine::MonoBehaviour {
public:
    const std::string& Path() const { return path; }
    void SetPath(std::string value) { path = std::move(value); }
    const std::string& Guid() const { return guid; }
    void SetGuid(std::string value) { guid = std::move(value); }
    // Null when the object has no regulator (or it was destroyed).
    Data::VfxRegulator* VfxRegulator() const { return vfxRegulator.Get(); }
    void SetVfxRegulator(Data::VfxRegulator* value) { vfxRegulator = value; }

    BRIM_FIELDS(path, guid, vfxRegulator)

private:
    std::string path;
    std::string guid;
    Engine::Handle<Data::VfxRegulator> vfxRegulator;
};

} // namespace Brimrock::Services
