// Base of the objects that live in scenes: game objects and their components.
// Gives them an instance id, a name, hide flags and the liveness that handles test.
#pragma once

#include "engine/core/Handle.h"
#include "engine/types/Object.h"

#include <cstdint>
#include <string>

namespace Engine {

// Plain data: the engine keeps and copies these flags but they change no behaviour here.
enum class HideFlags : std::uint32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

class SceneObject : public Object {
public:
    ~SceneObject() override;

    // Unique for the life of the process; never reused.
    int GetInstanceID() const { return instanceId_; }

    virtual const std::string& Name() const = 0;
    virtual void SetName(std::string name) = 0;

    HideFlags GetHideFlags() const { return hideFlags_; }
    void SetHideFlags(HideFlags flags) { hideFlags_ = flags; }

    // False once the object has been destroyed (a pending Destroy keeps it alive
    // until the end of the frame).
    bool IsAlive() const { return handleGeneration_ != 0; }
    bool IsDestroyRequested() const { return destroyRequested_; }

    // Game object or component, known without a type test.
    bool IsGameObject() const { return isGameObject_; }

    std::uint32_t HandleIndex() const { return handleIndex_; }
    std::uint32_t HandleGeneration() const { return handleGeneration_; }

    std::string ToString() const override;

protected:
    SceneObject();
    // A copy is a new object with its own identity.
    SceneObject(const SceneObject& other);
    SceneObject& operator=(const SceneObject&) { return *this; }

    // Ends the object's identity: its handles go missing.
    void ReleaseIdentity();

private:
    friend class Runtime;
    friend class GameObject;
    friend struct ObjectLifecycle;
    friend struct ObjectLifecycleCloneAccess;

    int instanceId_;
    std::uint32_t handleIndex_ = 0;
    std::uint32_t handleGeneration_ = 0;
    HideFlags hideFlags_ = HideFlags::None;
    bool destroyRequested_ = false;
    bool isGameObject_ = false;
};

// True when the pointer is set and its object has not been destroyed: the engine's
// liveness test ("missing" means absent or destroyed).
inline bool IsAlive(const SceneObject* object) { return object && object->IsAlive(); }

} // namespace Engine
