// The games services' players: a profile, and the local player whose sign-in goes
// through com.zunkit.ZuSocialGPGS.ZuLocalUserGPGS. Main thread.
//
// Authenticate(callback): the native sign-in; on success the player's profile is read
// (its displayName becomes UserName, its id Id), then the callback gets the result. A
// profile text that is not valid, or no answer within 30 s, gives false.
#pragma once

#include "engine/types/Object.h"
#include "platform/games/GpgsInterfaces.h"
#include "platform/native/ZuAndroidJavaSingletone.h"

#include <string>
#include <string_view>

namespace ZunKit {

// Never a friend, always online, no image.
class UserProfileGpgs : public Engine::Object, public virtual IUserProfileGpgs {
public:
    std::string UserName() const override { return userName; }
    std::string Id() const override { return id; }
    bool IsFriend() const override { return false; }
    Engine::Sdk::UserState State() const override { return Engine::Sdk::UserState::Online; }
    std::shared_ptr<Engine::Texture2D> Image() const override { return nullptr; }

    std::string userName;
    std::string id;
};

class LocalUserGpgs final : public UserProfileGpgs, public virtual ILocalUserGpgs {
public:
    // The facade's type argument: the class lives in the package of ZuSocialGPGS.
    class ZuLocalUserGPGS {
    public:
        static constexpr std::string_view TypeName = "ZuLocalUserGPGS";
        static constexpr std::string_view ClassPath = "com.zunkit.ZuSocialGPGS.ZuLocalUserGPGS";
    };
    // The handle on the Java class, made on first use and kept.
    using LocalUserClass = ZuAndroidJavaSingletone<ZuLocalUserGPGS>;

    static constexpr const char* MethodIsAuthenticated = "ZuLocalUserGPGSIsAuthenticated";
    static constexpr const char* MethodIsUnderage = "ZuLocalUserGPGSIsUnderage";
    static constexpr const char* MethodAuthenticate = "ZuLocalUserGPGSAuthenticate";
    static constexpr const char* MethodGetCurrentPlayerJSON = "ZuLocalUserGPGSGetCurrentPlayerJSON";

    void Authenticate(Engine::Sdk::SocialCallback callback) override;
    // Not implemented (Corvel::NotImplementedException), as are LoadFriends and Friends.
    void Authenticate(std::function<void(bool, std::string)> callback) override;
    void LoadFriends(Engine::Sdk::SocialCallback callback) override;
    std::vector<std::shared_ptr<Engine::Sdk::IUserProfile>> Friends() const override;
    bool Authenticated() const override;
    bool Underage() const override;

private:
    // The answer of the sign-in: false when the profile text is not valid.
    bool SignedIn(bool success);
};

// For builds outside the Google Play store: nobody, offline, never signed in; every
// callback gets false at once.
class LocalUserGpgsDummy final : public Engine::Object, public virtual ILocalUserGpgs {
public:
    std::string UserName() const override { return {}; }
    std::string Id() const override { return {}; }
    bool IsFriend() const override { return false; }
    Engine::Sdk::UserState State() const override { return Engine::Sdk::UserState::Offline; }
    std::shared_ptr<Engine::Texture2D> Image() const override { return nullptr; }
    void Authenticate(Engine::Sdk::SocialCallback callback) override;
    void Authenticate(std::function<void(bool, std::string)> callback) override;
    void LoadFriends(Engine::Sdk::SocialCallback callback) override;
    std::vector<std::shared_ptr<Engine::Sdk::IUserProfile>> Friends() const override { return {}; }
    bool Authenticated() const override { return false; }
    bool Underage() const override { return false; }
};

} // namespace ZunKit
