// Hash vectors of the published test suites, the advertising id by the engine's answer or
// the store target's fallback, and the device id made once per installation.
#include "engine/core/Runtime.h"
#include "engine/log/LogCapture.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/sdk/DeviceIdentity.h"
#include "framework/common/BuildSettings.h"
#include "framework/startup/Services.h"
#include "platform/native/AdvertisingIdentifierService.h"
#include "platform/native/DeviceInfo.h"
#include "platform/native/HashUtilities.h"
#include "tests/platform/native/NativeFixture.h"

#include <string>

using namespace ZunKit;
using Corvel::AndroidTarget;
using Engine::LogCapture;
using Engine::LogType;
using Engine::Sdk::DeviceIdentity;
using Modules::General::Services;

// Holds the hash helpers to known digests, then follows an id from the advertising service through
// DeviceInfo into the preferences, with a simulated Java bridge in place of the phone. DeviceInfo
// asks whichever IAdvertisingIdentifier is registered in Services, salts and hashes the answer,
// and stores the result under its own key. The engine's answers arrive when the main thread's
// queue is pumped, so a test pumps or awaits before reading them, while store-target fallbacks
// arrive inside the call. Services and build settings are shared by the whole process, so the
// DeviceIds fixture resets them before and after each test.
TEST(HashUtilities, PublishedVectors)
{
    struct Vector {
        HashAlgorithm algorithm;
        std::string text;
        const char* digest;
    };
    std::string million(1000000, 'a');
    // Becomes 80 * 8 = 640 bytes, exactly ten 64-byte blocks, so the padding has to go into a
    // block of its own.
    std::string eights;
    for (int i = 0; i < 80; ++i) eights += "01234567";
    // Becomes 8 * 10 = 80 bytes: one full 64-byte block and a rest of 16, which checks the carry
    // from one block to the next.
    std::string digits;
    for (int i = 0; i < 8; ++i) digits += "1234567890";
    const Vector vectors[] = {
        // RFC 3174
        {HashAlgorithm::SHA1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {HashAlgorithm::SHA1, "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {HashAlgorithm::SHA1, million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {HashAlgorithm::SHA1, eights, "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
        // RFC 1321
        {HashAlgorithm::MD5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {HashAlgorithm::MD5, "a", "0cc175b9c0f1b6a831c399e269772661"},
        {HashAlgorithm::MD5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {HashAlgorithm::MD5, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {HashAlgorithm::MD5, "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {HashAlgorithm::MD5, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {HashAlgorithm::MD5, digits, "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : vectors) {
        // Cut to 40 characters, because one of the texts is a million bytes long and would flood
        // the failure message.
        SCOPED_TRACE(v.text.substr(0, 40));
        EXPECT_EQ(HashUtilities::Hash(v.text, "", v.algorithm), v.digest);
        const std::vector<std::uint8_t> bytes(v.text.begin(), v.text.end());
        // The byte overload must agree with the string overload; the empty salt leaves the input
        // unchanged in both.
        EXPECT_EQ(HashUtilities::Hash(bytes, "", v.algorithm), v.digest);
        const std::string named = v.algorithm == HashAlgorithm::SHA1 ? HashUtilities::Sha1Hash(v.text) : HashUtilities::Md5Hash(v.text);
        EXPECT_EQ(named, v.digest);
    }
    // The salt is appended to the bytes.
    EXPECT_EQ(HashUtilities::Sha1Hash("ab", "c"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // "mes" followed by the salt "sage digest" is "message digest", so the digest is the one from
    // the table. This also covers the salted byte overload.
    EXPECT_EQ(HashUtilities::Md5Hash(std::vector<std::uint8_t>{'m', 'e', 's'}, "sage digest"), "f96b697d7cb7938d525a2f31aaf161d0");

    // RFC 4231, cases 1, 2 and 6, as Base64.
    EXPECT_EQ(HashUtilities::SHA256HMAC("Hi There", std::string(20, '\x0b')), "sDRMYdjbOFNcqK/OrwvxK4gdwgDJgz2nJuk3bC4yz/c=");
    EXPECT_EQ(HashUtilities::SHA256HMAC("what do ya want for nothing?", "Jefe"), "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
    // The key of 131 bytes is longer than SHA-256's 64-byte block, so HMAC has to hash the key
    // before it pads it.
    EXPECT_EQ(HashUtilities::SHA256HMAC("Test Using Larger Than Block-Size Key - Hash Key First", std::string(131, '\xaa')),
              "YOQxWR7gtn8Niiaqy/W3f44LxiE3KMUUBUYEDw7jf1Q=");
}

namespace {

// Tests that work out an expected device id append this same value, so it must be what SetUp puts
// into the build settings.
constexpr const char* Salt = "k3j5h7g9f1d3s5a7p9o1i3u5y7t9r1e3";
constexpr const char* RealAdId = "38400000-8cf0-11bd-b23e-10b96e40000d";

// Answers a fixed id that no other source gives, so a result of "hms-42" proves that the Huawei
// path was taken.
struct HuaweiStub : Engine::Object, IHuaweiServices {
    std::optional<std::string> GetAdvertisingId() override { return "hms-42"; }
};

// An advertising-id service that keeps its callbacks until the test answers them.
struct SilentIds : Engine::Object, IAdvertisingIdentifier {
    // Holds the callbacks in the order of the requests; a test calls one itself to play an answer
    // that comes late.
    std::vector<Callback> waiting;
    void GetAdvertisingIdentifier(Callback callback, bool) override { waiting.push_back(std::move(callback)); }
    Engine::Task<std::string> GetAdvertisingIdentifierAsync(int, bool) override { return Engine::Task<std::string>::FromResult(""); }
};

} // namespace

BRIM_TYPE(HuaweiStub, "DeviceIdTest", .Implements<IHuaweiServices>())
BRIM_TYPE(SilentIds, "DeviceIdTest", .Implements<IAdvertisingIdentifier>())

class DeviceIds : public BrimTest::NativeTest {
protected:
    // The base comes first, since it starts the engine and installs the simulator. The salt is in
    // place before the service is made, and no service is registered yet: a test that needs one
    // calls RegisterService.
    void SetUp() override
    {
        NativeTest::SetUp();
        Services::ResetForTests();
        Corvel::BuildSettings settings;
        settings.deviceIdHashSalt = Salt;
        Corvel::BuildSettings::SetCurrentForTests(settings);
        service = std::make_shared<AdvertisingIdentifierService>();
    }
    // Undoes SetUp in reverse, so the service is released while the engine is still running.
    void TearDown() override
    {
        service.reset();
        Services::ResetForTests();
        Corvel::BuildSettings::SetCurrentForTests(std::nullopt);
        NativeTest::TearDown();
    }
    // A new run over the same data folder, as after a restart of the application.
    void Restart()
    {
        // Written out before the shutdown, because the next run can only find in the data folder
        // what was saved there.
        Engine::PlayerPrefs::Save();
        // A copy taken while the engine still runs; starting again with it keeps the same data
        // folder.
        const Engine::RuntimeConfig config = Engine::Runtime::Config();
        Engine::Runtime::Shutdown();
        Engine::Runtime::Initialize(config);
        // The new engine starts without the fixture's additions, so the dispatcher, the scheduler
        // and the bridge are set up again. It is the same simulator object, so a test can set an
        // answer before the restart.
        ZunKit::ThreadDispatcher::Initialize();
        Corvel::Scheduling::Scheduler::Instance();
        Engine::Sdk::JavaBridge::Install(sim);
    }
    // Deletes the preferences first; Restart then saves the emptied state, so the old device id
    // cannot come back from the disk, and the restart drops the one held in memory.
    void NewInstallation()
    {
        Engine::PlayerPrefs::DeleteAll();
        Restart();
    }
    void RegisterService() { Services::CreateServiceSingleton<IAdvertisingIdentifier, AdvertisingIdentifierService>(service); }
    // The device id through the callback form, after the main thread's queue ran.
    std::string RequestDeviceId()
    {
        std::string got;
        // The callback writes to a local, so the answer must come during the call or the single
        // pump; otherwise the result stays empty.
        DeviceInfo::RequestDeviceId([&](const std::string& id) { got = id; });
        Engine::MainThread::Pump();
        return got;
    }
    template <class T>
    static T Await(const Engine::Task<T>& task)
    {
        // The bound turns a task that never completes into a failed expectation instead of an
        // endless run.
        EXPECT_TRUE(Engine::Runtime::RunUntil([&] { return task.IsCompleted(); }, 2000));
        return task.Result();
    }

    std::shared_ptr<AdvertisingIdentifierService> service;
};

TEST_F(DeviceIds, TheEngineAnswerIsCachedAndTheLaterOfTwoWins)
{
    sim->SetAnswer(DeviceIdentity::AdvertisingIdAnswer, std::string("engine-A"));
    const int before = DeviceIdentity::AdvertisingIdRequestCount();
    std::vector<std::string> first, second;
    service->GetAdvertisingIdentifier([&](const std::string& id) { first.push_back(id); }, false);
    // Changed between two requests that are both still open: the first must keep the answer that
    // stood when it was made, so the callbacks see A and B and the cache ends with B.
    sim->SetAnswer(DeviceIdentity::AdvertisingIdAnswer, std::string("engine-B"));
    service->GetAdvertisingIdentifier([&](const std::string& id) { second.push_back(id); }, false);
    EXPECT_TRUE(first.empty() && second.empty()) << "the engine answers later, on the main thread";
    Engine::MainThread::Pump();
    EXPECT_EQ(first, std::vector<std::string>{"engine-A"});
    EXPECT_EQ(second, std::vector<std::string>{"engine-B"});
    EXPECT_EQ(service->CachedIdentifier(), "engine-B");
    EXPECT_EQ(DeviceIdentity::AdvertisingIdRequestCount(), before + 2) << "both reached the engine";

    std::string cached;
    // No pump follows, so the value can only have come from inside the call.
    service->GetAdvertisingIdentifier([&](const std::string& id) { cached = id; }, false);
    EXPECT_EQ(cached, "engine-B") << "from the cache, at once";
    EXPECT_EQ(DeviceIdentity::AdvertisingIdRequestCount(), before + 2);

    sim->SetAnswer(DeviceIdentity::AdvertisingIdAnswer, std::string("engine-C"));
    // The second argument, true, passes over the cache, which still holds "engine-B" at this
    // point.
    EXPECT_EQ(Await(service->GetAdvertisingIdentifierAsync(10, true)), "engine-C") << "a reset asks again";
    EXPECT_TRUE(sim->Calls().empty()) << "the engine path needs no native call";
}

TEST_F(DeviceIds, WithoutTheEngineTheStoreTargetChoosesTheId)
{
    // No engine answer is set in this test, which is what sends the service to the choice by store
    // target.
    Services::CreateServiceSingleton<IHuaweiServices, HuaweiStub>(std::make_shared<HuaweiStub>());
    sim->SetAnswer("UtilitiesGetAmazonAdvertisingId", std::string("amzn-7"));
    struct Case {
        AndroidTarget target;
        bool huaweiRegistered;
        const char* id;
        std::size_t amazonCalls;
    };
    const Case cases[] = {
        {AndroidTarget::GooglePlay, true, AdvertisingIdentifierService::DefaultAdvertisingId, 0},
        {AndroidTarget::Samsung, true, AdvertisingIdentifierService::DefaultAdvertisingId, 0},
        {AndroidTarget::Amazon, true, "amzn-7", 1},
        {AndroidTarget::Huawei, true, "hms-42", 0},
        {AndroidTarget::Huawei, false, AdvertisingIdentifierService::DefaultAdvertisingId, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.target));
        // Empties the registry for the rest of the loop too, so the case without Huawei services
        // has to stay last.
        if (!c.huaweiRegistered) Services::ResetForTests();
        // Makes the expected number of Amazon calls count for one case alone.
        sim->ClearCalls();
        service->SetStoreTarget(c.target);
        // A marker that no source returns, so a callback that never ran differs from one that
        // brought an empty id.
        std::string got = "(none yet)";
        // Asks with a reset, or the id cached by the case before would be returned.
        service->GetAdvertisingIdentifier([&](const std::string& id) { got = id; }, true);
        EXPECT_EQ(got, c.id) << "delivered before the call returns";
        EXPECT_EQ(service->CachedIdentifier(), c.id);
        const auto amazon = sim->CallsTo(AdvertisingIdentifierService::GetAmazonAdvertisingIdMethodName);
        ASSERT_EQ(amazon.size(), c.amazonCalls);
        if (!amazon.empty()) {
            EXPECT_EQ(amazon[0].className, "com.zunkit.Utilities.Utilities");
        }
    }

    // A native failure still gives an id.
    service->SetStoreTarget(AndroidTarget::Amazon);
    // The new simulator knows the class but is given no members for it, so the Amazon call fails;
    // the service must log that and hand out the default id.
    Engine::Sdk::JavaBridge::Install(std::make_shared<Engine::Sdk::NativeSimulator>());
    std::static_pointer_cast<Engine::Sdk::NativeSimulator>(Engine::Sdk::JavaBridge::Current())
        ->AddClass({"com.zunkit.Utilities.Utilities", {}, {}, {}});
    LogCapture capture;
    EXPECT_EQ(Await(service->GetAdvertisingIdentifierAsync(10, true)), AdvertisingIdentifierService::DefaultAdvertisingId);
    EXPECT_TRUE(capture.Contains(LogType::Error, "The Amazon advertising id cannot be read"));
}

TEST_F(DeviceIds, TheQueueStartsTheFetchAndHearsAtOnce)
{
    bool completed = false;
    // With no engine answer the fetch ends in the default id during this call, so completion and
    // cache are checked without a pump. The last callback fails the test if an error is reported.
    service->InitializeService(nullptr, [&] { completed = true; }, [](auto*, auto) { ADD_FAILURE(); });
    EXPECT_TRUE(completed);
    EXPECT_EQ(service->CachedIdentifier(), AdvertisingIdentifierService::DefaultAdvertisingId);
}

TEST_F(DeviceIds, TheDeviceIdIsTheSaltedHashOfTheAdvertisingIdAndIsKept)
{
    RegisterService();
    sim->SetAnswer(DeviceIdentity::AdvertisingIdAnswer, std::string(RealAdId));
    // The expected value is built by hand: the id, then the salt, then SHA-1 over both.
    const std::string expected = HashUtilities::Sha1Hash(std::string(RealAdId) + Salt);
    EXPECT_EQ(RequestDeviceId(), expected);
    EXPECT_EQ(Engine::PlayerPrefs::GetString(DeviceInfo::DeviceIdKey), expected);

    // A stored id is used without asking, also after a change of the advertising id.
    sim->SetAnswer(DeviceIdentity::AdvertisingIdAnswer, std::string("another-id"));
    Restart();
    EXPECT_TRUE(DeviceInfo::CachedDeviceId().empty()) << "the restart forgot the cache";
    const int before = DeviceIdentity::AdvertisingIdRequestCount();
    std::string got;
    // Called directly and not through RequestDeviceId, whose pump would hide an answer that came
    // late.
    DeviceInfo::RequestDeviceId([&](const std::string& id) { got = id; });
    EXPECT_EQ(got, expected) << "at once, from the preferences";
    EXPECT_EQ(DeviceIdentity::AdvertisingIdRequestCount(), before);
    EXPECT_EQ(Await(DeviceInfo::RequestDeviceIdAsync(10)), expected);
}

TEST_F(DeviceIds, DevicesWithoutAnAdvertisingIdGetAnIdOfTheirInstallation)
{
    RegisterService();
    struct Case {
        AndroidTarget target; // GooglePlay: the engine cannot serve, the zero id; Amazon: its empty answer
        const char* advertisingId;
    };
    const Case cases[] = {{AndroidTarget::GooglePlay, AdvertisingIdentifierService::DefaultAdvertisingId}, {AndroidTarget::Amazon, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.advertisingId);
        service->SetStoreTarget(c.target);
        sim->SetAnswer("UtilitiesGetAmazonAdvertisingId", std::string(c.advertisingId));
        // Clears the id stored by the case before, which would otherwise be returned without
        // asking the service.
        NewInstallation();

        const std::string first = RequestDeviceId();
        // SHA-1 gives 20 bytes, written as 40 lower-case hex digits.
        EXPECT_EQ(first.size(), 40u);
        EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
        // Each device without an advertising id reports the same value, so its plain salted hash
        // would be one device id for them all.
        EXPECT_NE(first, HashUtilities::Sha1Hash(std::string(c.advertisingId) + Salt)) << "not shared by every such device";
        EXPECT_EQ(Engine::PlayerPrefs::GetString(DeviceInfo::DeviceIdKey), first);

        Restart();
        EXPECT_EQ(RequestDeviceId(), first) << "kept across runs";

        NewInstallation();
        const std::string other = RequestDeviceId();
        EXPECT_EQ(other.size(), 40u);
        EXPECT_NE(other, first) << "another installation";
    }
}

TEST_F(DeviceIds, TheAsynchronousFormTakesTheInstallationsIdWhenNoAnswerComes)
{
    auto silent = std::make_shared<SilentIds>();
    Services::CreateServiceSingleton<IAdvertisingIdentifier, SilentIds>(silent);
    LogCapture capture;
    auto task = DeviceInfo::RequestDeviceIdAsync(100);
    // Counts 60 steps to the second and stops 30 short, half a second before the time-out, when
    // the task must still be open.
    Engine::Runtime::Run(static_cast<std::int64_t>(DeviceInfo::AnswerTimeoutSeconds * 60) - 30);
    EXPECT_FALSE(task.IsCompleted()) << "it waits up to the time-out";
    const std::string id = Await(task);
    EXPECT_EQ(id.size(), 40u);
    EXPECT_TRUE(capture.Contains(LogType::Warning, "No advertising id came in time"));
    EXPECT_EQ(Engine::PlayerPrefs::GetString(DeviceInfo::DeviceIdKey), id);

    // The answer that comes late changes nothing.
    ASSERT_EQ(silent->waiting.size(), 1u);
    std::string late;
    silent->waiting[0](RealAdId);
    DeviceInfo::RequestDeviceId([&](const std::string& got) { late = got; });
    EXPECT_EQ(late, id);
    EXPECT_EQ(Engine::PlayerPrefs::GetString(DeviceInfo::DeviceIdKey), id);
}

// RegisterService is left out on purpose: the missing service is logged as an error, and the
// caller still gets a full id.
TEST_F(DeviceIds, WithoutAnAdvertisingServiceTheIdIsStillMade)
{
    LogCapture capture;
    const std::string id = RequestDeviceId();
    EXPECT_EQ(id.size(), 40u);
    EXPECT_TRUE(capture.Contains(LogType::Error, "No IAdvertisingIdentifier is registered"));
}

TEST_F(DeviceIds, TheDevicesFacts)
{
    EXPECT_EQ(DeviceInfo::OperationSystemVersion(), "13");
    // The second read must follow the new answer, so the version may not be kept from the first.
    sim->SetAnswer("android.os.Build$VERSION.RELEASE", std::string("14"));
    EXPECT_EQ(DeviceInfo::OperationSystemVersion(), "14");
    EXPECT_EQ(DeviceInfo::UUID(), "5a1e0c7d9b3f4e2a8c6d0b1f3e5a7c9d");
    EXPECT_EQ(DeviceInfo::DeviceIdHashSalt(), Salt);
}
