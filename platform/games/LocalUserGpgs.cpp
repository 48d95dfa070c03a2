/*
 * Signs the local player in through a static Java call whose answer comes back later through a
 * proxy, then reads the profile as JSON with a second call. The caller's callback runs after the
 * profile step, so on true the name and id are already updated if a profile text came. The dummy
 * answers its callbacks at once and touches no Java.
 */
#include "platform/games/LocalUserGpgs.h"

#include "framework/common/BuildInfo.h"
#include "platform/games/internal/GpgsAnswers.h"

namespace ZunKit {

void LocalUserGpgs::Authenticate(Engine::Sdk::SocialCallback callback)
{
    auto self = std::dynamic_pointer_cast<LocalUserGpgs>(shared_from_this());
    // Capturing self keeps the user alive while the answer is pending, as the handler writes to
    // its fields.
    Internal::PendingRequest<bool> request(
        MethodAuthenticate,
        [self, callback = std::move(callback)](bool success) {
            const bool result = self->SignedIn(success);
            if (callback) callback(result);
        },
        {false});
    LocalUserClass::CallStatic(MethodAuthenticate, {request.Proxy()});
    request.Await();
}

bool LocalUserGpgs::SignedIn(bool success)
{
    if (!success) return false;
    // The answer handler runs on a later frame: a failed profile call or a profile text
    // that cannot be read ends the sign-in as failed rather than leaving the caller waiting.
    return Internal::ReadAnswer(
        MethodGetCurrentPlayerJSON,
        [&] {
            const std::string json = LocalUserClass::CallStatic<std::string>(MethodGetCurrentPlayerJSON);
            // An empty profile text still counts as signed in; name and id keep their earlier
            // values.
            if (json.empty()) return true;
            auto profile = Internal::ParseAnswerJson<NativeUserProfile>(json);
            // The throw ends in ReadAnswer's false, like a text that cannot be parsed.
            if (!profile) throw std::runtime_error("expected a profile object, found null");
            userName = profile->displayName;
            id = profile->id;
            return true;
        },
        false);
}

void LocalUserGpgs::Authenticate(std::function<void(bool, std::string)>) { throw Corvel::NotImplementedException(); }

void LocalUserGpgs::LoadFriends(Engine::Sdk::SocialCallback) { throw Corvel::NotImplementedException(); }

std::vector<std::shared_ptr<Engine::Sdk::IUserProfile>> LocalUserGpgs::Friends() const { throw Corvel::NotImplementedException(); }

// Asked of the Java side on every call, so the result does not depend on an earlier Authenticate
// here.
bool LocalUserGpgs::Authenticated() const { return LocalUserClass::CallStatic<bool>(MethodIsAuthenticated); }

bool LocalUserGpgs::Underage() const { return LocalUserClass::CallStatic<bool>(MethodIsUnderage); }

void LocalUserGpgsDummy::Authenticate(Engine::Sdk::SocialCallback callback)
{
    if (callback) callback(false);
}

void LocalUserGpgsDummy::Authenticate(std::function<void(bool, std::string)> callback)
{
    if (callback) callback(false, {});
}

void LocalUserGpgsDummy::LoadFriends(Engine::Sdk::SocialCallback callback)
{
    if (callback) callback(false);
}

} // namespace ZunKit
