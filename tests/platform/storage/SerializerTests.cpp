// The JSON and BSON serializers, the colour and vector converters and the settings.
#include "platform/storage/Base64.h"
#include "platform/storage/Converters.h"
#include "platform/storage/StandardSerializers.h"
#include "tests/platform/host/ErrorText.h"
#include "tests/platform/storage/StorageFixture.h"

#include <gtest/gtest.h>

using namespace Corvel;
using BrimTest::ErrorOf;
using StorageTest::Settings;
using StorageTest::Tint;

namespace {

// Checks how records, colours and vectors become JSON or BSON and come back, and how bad input is
// refused. The first half builds a JsonSerializer with chosen converters and compares the written
// form and the values read back. The second half goes through the standard serializers, whose
// string and stream forms wrap the same work with default settings, Base64 text for BSON, and
// closing of the stream. For malformed BSON, small helpers assemble documents byte by byte, so one
// field at a time can be made wrong.
JsonSerializer WithConverters(std::vector<JsonConverterPtr> converters)
{
    JsonSerializerSettings settings;
    settings.converters = std::move(converters);
    return JsonSerializer(settings);
}

// Returns the names in the object's own iteration order, so a comparison also checks the order.
// The expected "a", "r", "g", "b" would fail on an object that sorts its keys.
std::vector<std::string> Keys(const JsonValue& object)
{
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}

// ---------------------------------------------------------------- colours

TEST(ColorConverterTest, AFloatColourIsWrittenAlphaFirstAndReadsBackEqual)
{
    const JsonSerializer json = WithConverters({std::make_shared<ColorConverter>()});
    const Engine::Color colour(1.0f, 0.5f, 0.0f, 1.0f);

    const JsonValue written = json.ToJson(colour);
    EXPECT_EQ(written.dump(), R"({"a":1.0,"r":1.0,"g":0.5,"b":0.0})");
    // Going through dump and parse tests the text form, not just the value in memory.
    const auto back = json.FromJson<Engine::Color>(JsonValue::parse(written.dump()));
    EXPECT_EQ(back.r, 1.0f);
    EXPECT_EQ(back.g, 0.5f);
    EXPECT_EQ(back.b, 0.0f);
    EXPECT_EQ(back.a, 1.0f);
}

class EightBitColour : public testing::TestWithParam<std::uint8_t> {};

// Written as floats 0..1, read back through the scale of 255: every byte survives the
// text form.
TEST_P(EightBitColour, RoundTripsThroughTheFloatForm)
{
    const JsonSerializer json = WithConverters({std::make_shared<ColorConverter>()});
    const std::uint8_t v = GetParam();
    // Green runs against red, so swapped channels are noticed. With v = 1, red is written as about
    // 0.0039 and must return as 1, while green must return as 254.
    const Engine::Color32 colour(v, static_cast<std::uint8_t>(255 - v), v, 255);

    const JsonValue written = json.ToJson(colour);
    EXPECT_EQ(Keys(written), (std::vector<std::string>{"a", "r", "g", "b"}));
    EXPECT_FLOAT_EQ(written["r"].get<float>(), v / 255.0f);
    EXPECT_EQ(json.FromJson<Engine::Color32>(JsonValue::parse(written.dump())), colour);
}

INSTANTIATE_TEST_SUITE_P(Channels, EightBitColour, testing::Values(0, 1, 128, 255));

TEST(ColorConverterTest, AnEightBitColourIsScaledRoundedAndClamped)
{
    const JsonSerializer json = WithConverters({std::make_shared<ColorConverter>()});
    const auto c = json.FromJson<Engine::Color32>(JsonValue::parse(R"({"r": 2.0, "g": -1, "b": 0.5, "a": 0.0019})"));
    // 2.0 is clamped to 255 and -1 to 0. 0.5 * 255 = 127.5 rounds up to 128, and 0.0019 * 255 =
    // 0.48 rounds down to 0.
    EXPECT_EQ(c, Engine::Color32(255, 0, 128, 0));
}

TEST(ColorConverterTest, AMissingOrNonNumberChannelIsThePackagesError)
{
    const JsonSerializer json = WithConverters({std::make_shared<ColorConverter>()});
    // Alpha is required: leaving it out is an error, not a default of 1.
    EXPECT_THROW(json.FromJson<Engine::Color>(JsonValue::parse(R"({"r": 1, "g": 1, "b": 1})")), nlohmann::json::out_of_range);
    EXPECT_THROW(json.FromJson<Engine::Color>(JsonValue::parse(R"({"r": 1, "g": "x", "b": 1, "a": 1})")), nlohmann::json::type_error);
    // The colour is read by member name, and nlohmann reports a name lookup on an array as a
    // type_error.
    EXPECT_THROW(json.FromJson<Engine::Color32>(JsonValue::parse("[1, 1, 1, 1]")), nlohmann::json::type_error);
}

// ---------------------------------------------------------------- vectors

struct VectorCase {
    bool v2, v3, v4;
};

class VectorFlags : public testing::TestWithParam<VectorCase> {};

TEST_P(VectorFlags, ConvertOnlyTheEnabledVectors)
{
    const VectorCase flags = GetParam();
    const auto converter = std::make_shared<VectorConverter>(flags.v2, flags.v3, flags.v4);
    EXPECT_EQ(converter->CanConvert(Engine::TypeOf<Engine::Vector2>()), flags.v2);
    EXPECT_EQ(converter->CanConvert(Engine::TypeOf<Engine::Vector3>()), flags.v3);
    EXPECT_EQ(converter->CanConvert(Engine::TypeOf<Engine::Vector4>()), flags.v4);
    // A colour also has four floats, but no combination of flags may make this converter claim it.
    EXPECT_FALSE(converter->CanConvert(Engine::TypeOf<Engine::Color>()));

    const JsonSerializer json = WithConverters({converter});
    // Converted: an object of named members; not converted: the engine's list form.
    EXPECT_EQ(json.ToJson(Engine::Vector2(1, 2)).dump(), flags.v2 ? R"({"x":1.0,"y":2.0})" : "[1.0,2.0]");
    EXPECT_EQ(json.ToJson(Engine::Vector3(1, 2, 3)).dump(), flags.v3 ? R"({"x":1.0,"y":2.0,"z":3.0})" : "[1.0,2.0,3.0]");
    EXPECT_EQ(json.ToJson(Engine::Vector4(1, 2, 3, 4)).dump(), flags.v4 ? R"({"x":1.0,"y":2.0,"z":3.0,"w":4.0})" : "[1.0,2.0,3.0,4.0]");

    // Reading back must work for whichever form was written, object or list. The last component is
    // checked because it is the one a shorter vector would lose.
    const auto v4 = json.FromJson<Engine::Vector4>(json.ToJson(Engine::Vector4(1, 2, 3, 4)));
    EXPECT_EQ(v4.w, 4.0f);
    const auto v3 = json.FromJson<Engine::Vector3>(json.ToJson(Engine::Vector3(1, 2, 3)));
    EXPECT_EQ(v3.z, 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Flags, VectorFlags,
                         testing::Values(VectorCase{true, true, true}, VectorCase{true, false, false}, VectorCase{false, true, false},
                                         VectorCase{false, false, true}));

TEST(VectorConverterTest, WritesNullForAnotherTypeAndReadsUnknownTypesAsFourComponents)
{
    const VectorConverter converter;
    const JsonSerializer json;
    JsonValue out;
    // A colour is none of the three vector types; the converter writes null for it and does not
    // throw.
    converter.WriteJson(out, std::any(Engine::Color::red), json);
    EXPECT_TRUE(out.is_null());

    const std::any read = converter.ReadJson(JsonValue::parse(R"({"x":1,"y":2,"z":3,"w":4})"), Engine::TypeOf<int>(), json);
    // The pointer form of any_cast gives null on a type mismatch, so a wrong type fails the test
    // here without an exception.
    ASSERT_NE(std::any_cast<Engine::Vector4>(&read), nullptr);
    EXPECT_EQ(std::any_cast<Engine::Vector4>(read).w, 4.0f);
}

// ---------------------------------------------------------------- records

TEST(JsonSerializerTest, ConvertersApplyInsideNestedRecordsAndLists)
{
    const JsonSerializer json = WithConverters({std::make_shared<ColorConverter>(), std::make_shared<VectorConverter>()});
    Settings settings;
    // The colour sits in a record inside a list inside the settings, so the converter has to be
    // carried down through each level.
    settings.tints = {{"sea", Engine::Color(0, 0, 1, 1)}};
    settings.spawn = Engine::Vector3(1, 2, 3);

    const JsonValue written = json.ToJson(settings);
    EXPECT_EQ(Keys(written), (std::vector<std::string>{"name", "volume", "accent", "badge", "spawn", "tints"}));
    EXPECT_EQ(written["tints"][0].dump(), R"({"name":"sea","color":{"a":1.0,"r":0.0,"g":0.0,"b":1.0}})");
    EXPECT_EQ(written["spawn"].dump(), R"({"x":1.0,"y":2.0,"z":3.0})");

    Settings back;
    // Populate fills a record the caller already has, where FromJson returns a new one.
    json.Populate(written, back);
    ASSERT_EQ(back.tints.size(), 1u);
    EXPECT_EQ(back.tints[0].color.b, 1.0f);
    EXPECT_EQ(back.spawn.z, 3.0f);
    EXPECT_EQ(back.badge, settings.badge);
}

// The members start with values of their own, so a test can tell whether reading kept them or
// built new ones.
struct Holder {
    std::vector<int> list = {1, 2};
    Tint tint{"kept", Engine::Color::red};
    BRIM_FIELDS(list, tint)
};

TEST(JsonSerializerTest, ReplaceMakesMembersAnewWhereAutoFillsThem)
{
    // The tint leaves out its name on purpose: what the name holds afterwards shows which object
    // was filled. Its colour is in list form because these serializers have no ColorConverter.
    const JsonValue json = JsonValue::parse(R"({"list": [3], "tint": {"color": [0, 0, 0, 0]}})");

    JsonSerializerSettings replace;
    replace.objectCreationHandling = ObjectCreationHandling::Replace;
    const auto replaced = JsonSerializer(replace).FromJson<Holder>(json);
    EXPECT_EQ(replaced.list, (std::vector<int>{3}));
    // The tint was built anew, so "kept" is gone and the name is the default of a fresh Tint.
    EXPECT_EQ(replaced.tint.name, "");

    // Default settings fill what is there: 3 is appended to {1, 2}, and the name missing from the
    // text stays.
    const auto filled = JsonSerializer().FromJson<Holder>(json);
    EXPECT_EQ(filled.list, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(filled.tint.name, "kept");
}

TEST(JsonSerializerTest, AValueThatDoesNotFitNamesEveryMember)
{
    const JsonSerializer json;
    // Two members are wrong at once, and both must be in the message, so reading cannot stop at
    // the first.
    const std::string error = ErrorOf([&] { json.FromJson<Settings>(JsonValue::parse(R"({"volume": "loud", "name": 3})")); });
    EXPECT_NE(error.find("volume: expected a whole number"), std::string::npos) << error;
    EXPECT_NE(error.find("name: expected a text"), std::string::npos) << error;
    // A record needs an object at the root; even an empty array is refused.
    EXPECT_THROW(json.FromJson<Settings>(JsonValue::parse("[]")), JsonSerializationException);
}

// ---------------------------------------------------------------- standard serializers

TEST(StandardSerializerTest, DefaultSettingsReplaceAndCarryOneColorConverter)
{
    const auto settings = StandardJsonSerializerBase::CreateDefaultSettings();
    EXPECT_EQ(settings->objectCreationHandling, ObjectCreationHandling::Replace);
    ASSERT_EQ(settings->converters.size(), 1u);
    EXPECT_NE(dynamic_cast<const ColorConverter*>(settings->converters[0].get()), nullptr);

    const StandardJsonSerializer withNull(nullptr);
    // Null settings fall back to the defaults, recognisable by their single converter.
    EXPECT_EQ(withNull.SerializerSettings()->converters.size(), 1u);
    auto own = std::make_shared<JsonSerializerSettings>();
    // Comparing shared pointers compares addresses: the serializer keeps the caller's settings
    // object, not a copy.
    EXPECT_EQ(StandardJsonSerializer(own).SerializerSettings(), own);
}

TEST(StandardSerializerTest, JsonTextIsCompactAndReadsBackIntoANewRecord)
{
    StandardJsonSerializer json;
    Settings settings;
    // The name holds a two-byte UTF-8 character, which must survive the text form unchanged.
    settings.name = "h\xC3\xA9";
    settings.volume = 9;

    const std::string text = json.Serialize(&settings);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // The colour appears as an object without a converter being passed in, which shows that the
    // default settings are in use.
    EXPECT_NE(text.find(R"("accent":{"a":1.0,"r":1.0,"g":1.0,"b":1.0})"), std::string::npos) << text;

    auto back = std::dynamic_pointer_cast<Settings>(json.Deserialize(text, Engine::TypeOf<Settings>()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, settings.name);
    EXPECT_EQ(back->volume, 9);
    // A null object and the text "null" stand for each other in both directions.
    EXPECT_EQ(json.Serialize(nullptr), "null");
    EXPECT_EQ(json.Deserialize("null", Engine::TypeOf<Settings>()), nullptr);

    // Copies the defaults and changes the formatting alone, so the colour converter stays in
    // place.
    auto indented = std::make_shared<JsonSerializerSettings>(*StandardJsonSerializerBase::CreateDefaultSettings());
    indented->formatting = Formatting::Indented;
    EXPECT_NE(StandardJsonSerializer(indented).Serialize(&settings).find("\n  \"name\""), std::string::npos);
}

TEST(StandardSerializerTest, StreamFormsCloseTheStreamAlsoWhenTheyFail)
{
    StandardJsonSerializer json;
    StandardBsonSerializer bson;
    Settings settings;
    settings.volume = 7;

    // Both formats run through the same interface, so the rule about closing is checked for each.
    for (IStreamSerializer* serializer : std::initializer_list<IStreamSerializer*>{&json, &bson}) {
        Engine::MemoryStream out;
        serializer->Serialize(out, &settings);
        EXPECT_TRUE(out.IsClosed());

        // The bytes are taken from a stream that is already closed; MemoryStream still hands them
        // out.
        Engine::MemoryStream in(out.ToArray());
        auto back = std::dynamic_pointer_cast<Settings>(serializer->Deserialize(in, Engine::TypeOf<Settings>()));
        EXPECT_TRUE(in.IsClosed());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->volume, 7);

        // Broken for both formats: in JSON a control byte cannot follow the brace, and in BSON
        // three bytes are too few for the four-byte size.
        Engine::MemoryStream broken(std::vector<std::uint8_t>{'{', 0x01, 0x02});
        EXPECT_THROW(serializer->Deserialize(broken, Engine::TypeOf<Settings>()), nlohmann::json::exception);
        EXPECT_TRUE(broken.IsClosed());
    }

    Engine::MemoryStream nullRoot;
    EXPECT_THROW(bson.Serialize(nullRoot, nullptr), nlohmann::json::type_error) << "a BSON document's root is an object";
    EXPECT_TRUE(nullRoot.IsClosed());
}

TEST(StandardSerializerTest, JsonHonoursAByteOrderMark)
{
    StandardJsonSerializer json;
    // The first three bytes are the UTF-8 byte order mark, which has to be skipped before parsing.
    Engine::MemoryStream in(std::vector<std::uint8_t>{0xEF, 0xBB, 0xBF, '{', '"', 'v', 'o', 'l', 'u', 'm', 'e', '"', ':', '3', '}'});
    auto back = std::dynamic_pointer_cast<Settings>(json.Deserialize(in, Engine::TypeOf<Settings>()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->volume, 3);
}

TEST(StandardSerializerTest, BsonStringFormIsStandardBase64OfTheDocument)
{
    StandardBsonSerializer bson;
    Settings settings;
    settings.name = "bson";
    settings.badge = Engine::Color32(1, 128, 255, 0);

    const std::string text = bson.Serialize(&settings);
    // Decodes and parses without the serializer under test, so a mistake made alike in its writing
    // and reading would still show.
    const JsonValue document = JsonValue::from_bson(Base64Decode(text));
    EXPECT_EQ(document["name"], "bson");
    // A line break or the '-' and '_' of the URL alphabet would be found here.
    EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="), std::string::npos);

    auto back = std::dynamic_pointer_cast<Settings>(bson.Deserialize(text, Engine::TypeOf<Settings>()));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->name, "bson");
    EXPECT_EQ(back->badge, settings.badge);
    // Three characters are an incomplete group, so the Base64 error comes through unchanged and no
    // BSON parse error replaces it.
    EXPECT_EQ(ErrorOf([&] { bson.Deserialize("QUJ", Engine::TypeOf<Settings>()); }), "Unexpected end of stream.");
}

// ---------------------------------------------------------------- hand-made BSON

using Bytes = std::vector<std::uint8_t>;

// BSON stores sizes and integers with the low byte first: 400 is 0x190 and gives 90 01 00 00. The
// shifts work on the unsigned value, so negative numbers are well defined too.
Bytes Le32(std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), static_cast<std::uint8_t>(u >> 16),
            static_cast<std::uint8_t>(u >> 24)};
}
// Takes the left side by value and appends to that copy, so sums can be chained without changing
// their parts.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
// type, name, NUL, value
Bytes Element(std::uint8_t type, const std::string& name, const Bytes& value) { return Bytes{type} + Text(name) + Bytes{0} + value; }
// A string value: its length with the NUL, the bytes, the NUL.
Bytes String(const std::string& s) { return Le32(static_cast<std::int32_t>(s.size() + 1)) + Text(s) + Bytes{0}; }
// A document of these elements, its size field right.
Bytes Document(const Bytes& elements) { return Le32(static_cast<std::int32_t>(elements.size() + 5)) + elements + Bytes{0}; }
// The reader refuses every document whose structure is not what its bytes say, with the
// package's parse error, before anything of it is read.
TEST(StandardSerializerTest, MalformedBsonDocumentsAreRefusedAsParseErrors)
{
    // The name element takes 15 bytes and the volume element 12. With 4 for the size field and 1
    // for the closing NUL, the document is 32 bytes.
    const Bytes good = Document(Element(0x02, "name", String("bson")) + Element(0x10, "volume", Le32(7)));
    // Rewrites just the four size bytes of a copy. With 32 real bytes, a delta of 1 claims 33 and
    // -1 claims 31, which leaves the closing NUL outside.
    auto resized = [&](int delta) {
        Bytes b = good;
        const Bytes size = Le32(static_cast<std::int32_t>(good.size()) + delta);
        std::copy(size.begin(), size.end(), b.begin());
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        const char* message; // empty: the document is read
    };
    // A string's length counts its NUL: 4 leaves none for "bson", 400 reaches beyond the document,
    // and 0 has no room even for the NUL. C3 28 is a broken UTF-8 sequence and ED A0 80 encodes a
    // surrogate. In the unterminated name the size of 9 is right, but the only NUL is the
    // document's own. An array needs at least 5 bytes, 4 for its size and 1 for its NUL. Depths
    // 256 and 257 sit on either side of the limit.
    const Case cases[] = {
        {"a good document", good, ""},
        {"256 levels", StorageTest::NestedBson(256), ""},
        {"the size larger than the bytes", resized(1), "larger than its"},
        {"the size smaller than the bytes", resized(-1), "runs past its document"},
        {"bytes after the document", good + Bytes{0, 0xFF}, "2 bytes after the document"},
        {"a boolean byte 2", Document(Element(0x08, "flag", {2})), "a boolean byte 2"},
        {"a string without its NUL", Document(Element(0x02, "name", Le32(4) + Text("bson"))), "a string without its NUL"},
        {"a string longer than its document", Document(Element(0x02, "name", Le32(400) + Text("bson") + Bytes{0})),
         "a string runs past its document"},
        {"a string of length 0", Document(Element(0x02, "name", Le32(0))), "a string of length 0"},
        {"a string that is not UTF-8", Document(Element(0x02, "name", String("\xC3\x28"))), "not UTF-8"},
        {"a surrogate in a string", Document(Element(0x02, "name", String("\xED\xA0\x80"))), "not UTF-8"},
        {"a name that is not UTF-8", Document(Element(0x10, "\xFF", Le32(1))), "an element name that is not UTF-8"},
        {"a name without its NUL", Le32(9) + Bytes{0x10, 'a', 'b', 'c'} + Bytes{0}, "an element name without its NUL"},
        {"an array whose size is too small", Document(Element(0x04, "tints", Le32(4) + Bytes{0})), "less than 5"},
        {"an unsupported element type", Document(Element(0x07, "id", Bytes(12, 1))), "unsupported type 0x07"},
        {"a document shorter than its size field", Bytes{5, 0, 0}, "the document is cut short"},
        {"257 levels", StorageTest::NestedBson(257), "nested deeper than 256 levels"},
        {"25 000 levels", StorageTest::NestedBson(25000), "nested deeper than 256 levels"},
    };
    StandardBsonSerializer bson;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own stream, because Deserialize closes the one it is given.
        Engine::MemoryStream in(c.bytes);
        if (!*c.message) {
            EXPECT_NE(bson.Deserialize(in, Engine::TypeOf<Settings>()), nullptr);
            continue;
        }
        // Only parse_error is caught; another exception type would leave the test body and fail
        // it.
        try {
            bson.Deserialize(in, Engine::TypeOf<Settings>());
            ADD_FAILURE() << "read";
        } catch (const nlohmann::json::parse_error& e) {
            // Searches for a part of the message, since nlohmann puts its own prefix before the
            // text.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_TRUE(in.IsClosed());
    }
}

// Declares no fields for serialization, so the serializers have no form to write or read it with.
class Unregistered : public Engine::Object {};

TEST(StandardSerializerTest, AClassWithoutAJsonFormIsRefused)
{
    StandardJsonSerializer json;
    Unregistered value;
    EXPECT_THROW(json.Serialize(&value), JsonSerializationException);
    // The text is valid JSON, so the refusal can only come from the type.
    EXPECT_THROW(json.Deserialize("{}", Engine::TypeOf<Unregistered>()), JsonSerializationException);
}

} // namespace
