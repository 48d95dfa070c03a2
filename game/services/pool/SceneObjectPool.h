// The game's pool of scene objects, keyed by the resource path of the template each
// object was made from. Effects, projectiles, loot, floating messages, room tiles and
// markers are taken from it and given back instead of being made and destroyed each time.
//
// An object stays in its path's list while in use (active, usually parented under the
// level or a character) and while resting (inactive, at the scene's root). Lists only
// grow, apart from entries whose object was destroyed, which are dropped when the list
// grows or is walked. Objects are held by handle, so a destroyed pooled object is
// recognised as missing. Every pooled object's ActiveSelf is watched, so the pool knows its
// resting objects without walking its lists: Get costs the same however long they are.
//
// The effect and projectile pools are filled ahead from their two records at loading
// (InitWithParent), every room change returns all effects and projectiles, and the end
// of a level makes the pool forget everything (ClearAll, called by the asset services),
// destroying the resting objects it forgets.
//
// Main thread only. DeactivateByTransform works from one scratch list, so it is not
// re-entrant.
#pragma once

#include "engine/core/GameObject.h"
#include "game/services/pool/IPoolData.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Brimrock::Services {

class SceneObjectPool {
public:
    SceneObjectPool() = delete;

    // Once, at loading: fills the effect and then the projectile pools ahead, then, for
    // as long as `root` exists (a missing root ends that at once), returns every effect
    // and projectile on each room change and forgets everything at each level end.
    // A path that already has a list is not filled again (one warning).
    static void InitWithParent(Engine::GameObject* root);
    // At the start of each level: every path of the effects and then the projectiles record
    // holds at least the record's count of resting objects (made now, inactive), so that the
    // level does not grow its pools while it plays (the end of the previous level forgot
    // them). Paths already holding that many are left alone.
    static void WarmForLevel();

    // `count` more resting objects for the path (made now, inactive): room for more of its
    // objects in use at once than the records foresee, made before they are needed. A path
    // without a template makes none (the engine's instantiation error is logged).
    static void Grow(const std::string& path, int count);

    // The earliest made resting object of the path (one made inactive any way counts), or
    // a new one; always returned active and with the parent it has (none for a resting
    // object). A path without a template logs the
    // engine's instantiation error and gives nullptr; its (empty) list remains.
    static Engine::GameObject* Get(const std::string& path);

    // Back to the pool: a pending timed return of its effect regulator is cancelled, the
    // object is detached (world pose not kept) and deactivated. A missing object is
    // ignored; one the pool did not make is detached and deactivated all the same.
    static void Deactivate(Engine::GameObject* obj);
    static void DeactivateAll(const std::string& path);
    // Every object of every path of the effects record, then of the projectiles record.
    static void DeactivateActivePools();
    // The path's objects whose parent is `parent`: all of them, or only the first one in
    // list order.
    static void DeactivateByTransform(const std::string& path, Engine::Transform* parent, bool shouldDestroyAll);
    // Every active pooled object at or below `t` (inactive subtrees are not searched).
    static void DeactivatePoolItemsByTransform(Engine::Transform* t);

    // Forget without destroying, deactivating or detaching anything: objects forgotten
    // are never handed out again (they rest where they are, or go with their parent).
    static void Clear(const std::string& path);
    // Forgets every path; its resting objects (inactive and unparented) are destroyed, since
    // nothing could reach them any more; objects in use go with their parents.
    static void ClearAll();

    // --- look-ups for diagnostics and tests ---
    static bool HasPath(const std::string& path);
    // Entries in the path's list (destroyed ones not yet dropped included); 0 without a list.
    static std::size_t Count(const std::string& path);
    // Every path with a list, in name order.
    static std::vector<std::string> Paths();

private:
    static void InitPools(const IPoolData* data);
    static void WarmPools(const IPoolData* data);
    static Engine::GameObject* AddItem(const std::string& path);
};

} // namespace Brimrock::Services
