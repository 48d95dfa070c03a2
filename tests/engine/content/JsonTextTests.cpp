// JSON text without a Value: the streaming writer's bytes against the package's compact
// dump, and the reading events against Parse (what it accepts, what it refuses, its words).
#include "engine/content/Json.h"
#include "engine/content/JsonEvents.h"
#include "engine/content/JsonWriter.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using Engine::Json::TextWriter;
using Engine::Json::Value;

namespace {

// Writes a value (no fractions) through the writer, member by member.
void WriteValue(TextWriter& w, const Value& v)
{
    // Recurses through containers in the value's own iteration order, the order dump uses too,
    // which lets the two texts be compared byte for byte. A fraction would fall into the default
    // branch and come out as null, hence the limit on what callers may pass.
    switch (v.type()) {
    case Value::value_t::object:
        w.BeginObject();
        for (auto it = v.begin(); it != v.end(); ++it) {
            w.Key(it.key());
            WriteValue(w, it.value());
        }
        w.EndObject();
        break;
    case Value::value_t::array:
        w.BeginArray();
        for (const Value& item : v) WriteValue(w, item);
        w.EndArray();
        break;
    case Value::value_t::string: w.String(v.get_ref<const std::string&>()); break;
    case Value::value_t::boolean: w.Bool(v.get<bool>()); break;
    // Unsigned values need their own call, because ULLONG_MAX does not fit in a long long.
    case Value::value_t::number_unsigned: w.Uint(v.get<unsigned long long>()); break;
    case Value::value_t::number_integer: w.Int(v.get<long long>()); break;
    default: w.Null(); break;
    }
}

// The reading events written straight back out.
struct Echo {
    // Each event returns true to let the reading go on; the comma drops the writer call's result.
    // Errors have no event here and come back through ParseEvents' error string.
    TextWriter w;
    bool null() { return w.Null(), true; }
    bool boolean(bool v) { return w.Bool(v), true; }
    bool number_integer(Value::number_integer_t v) { return w.Int(v), true; }
    bool number_unsigned(Value::number_unsigned_t v) { return w.Uint(v), true; }
    // Stops the reading, as the writer is not given fractions here; none of the accepted texts
    // below contains one.
    bool number_float(Value::number_float_t, const Value::string_t&) { return false; }
    bool string(Value::string_t& v) { return w.String(v), true; }
    bool start_object(std::size_t) { return w.BeginObject(), true; }
    bool key(Value::string_t& v) { return w.Key(v), true; }
    bool end_object() { return w.EndObject(), true; }
    bool start_array(std::size_t) { return w.BeginArray(), true; }
    bool end_array() { return w.EndArray(), true; }
};

} // namespace

TEST(JsonTextTest, TheWriterWritesTheBytesOfTheCompactDump)
{
    // Covers quotes, backslashes, control characters and two- to four-byte UTF-8, then broken and
    // cut-off sequences, in names as well as in values.
    Value odd = Value::object();
    odd["q\"uote\\ \x01\x1f\x7f \n\t\b\f\r"] = "Zo\xC3\xAB \xF0\x9F\x90\x89 \xE2\x82\xAC";
    odd["\xFF\xFE broken \xE2\x82"] = "\xE2\x82 cut \xC3";
    // The explicit length of 6 keeps the embedded nul and the text after it.
    odd["\xED\xA0\x80 \xC0\xAF"] = std::string("nul\0in", 6);
    const Value values[] = {
        Value::parse(R"({"a":[],"b":{},"c":[[],{},[[{}]]],"d":[1,-2,true,false,null,"x"],"e":{"f":{"g":[0]}}})"),
        Value::parse("[]"), Value::parse("{}"), Value::parse(R"("just text")"), Value(nullptr), Value(true),
        Value(LLONG_MIN), Value(LLONG_MAX), Value(ULLONG_MAX), Value(0), odd,
    };
    for (const Value& v : values) {
        // -1 asks for compact output and false leaves non-ASCII text unescaped. The replace
        // handler is needed because the default one throws on the invalid UTF-8 in the odd value.
        const std::string expected = v.dump(-1, ' ', false, Value::error_handler_t::replace);
        SCOPED_TRACE(expected);
        TextWriter w;
        WriteValue(w, v);
        EXPECT_EQ(w.Text(), expected);
    }
}

TEST(JsonTextTest, ReadingEventsAcceptAndRefuseWhatParseDoesWithItsMessage)
{
    const std::string texts[] = {
        R"({"a":[1,-2,{"b":null}],"c":"\u00e9\n","d":true})",
        " [ 1 , 2 ] ",
        "\xEF\xBB\xBF{}",
        R"({"a":1,"a":2})",
        R"({"a":[1,2)",
        R"({"a":1} x)",
        R"({"a":1e400})",
        R"({"a":"\xFF"})",
        R"({"a":"\ud800"})",
        std::string("{\"a\":\"x\0y\"}", 11),
        std::string(300, '[') + std::string(300, ']'),
        "",
        "/* no comments */ {}",
    };
    for (const std::string& text : texts) {
        // Shortened because the nested-array text is 600 characters long.
        SCOPED_TRACE(text.substr(0, 60));
        Value parsed;
        std::string parseError;
        const bool parsedOk = Engine::Json::Parse(text, parsed, parseError);
        Echo echo;
        std::string error;
        const bool ok = Engine::Json::ParseEvents(text, echo, error);
        EXPECT_EQ(ok, parsedOk);
        // Compared on success too, so both calls must leave the same error text whatever the
        // outcome.
        EXPECT_EQ(error, parseError);
        // A name written twice comes twice as events; the value keeps one.
        if (ok && text.find(R"("a":1,"a")") == std::string::npos) {
            // Both sides have been decoded and written anew, so spacing and escapes in the source
            // text do not matter: " [ 1 , 2 ] " is compared as [1,2].
            EXPECT_EQ(echo.w.Text(), parsed.dump());
        }
    }
    // A reader that stops ends the reading, with no word from the package.
    struct Stops : Echo {
        // This hides Echo's method rather than overriding it, which works because ParseEvents
        // calls events on the reader's own type. For "[1]" the reading ends at the bracket, before
        // the number is reported.
        bool start_array(std::size_t) { return false; }
    } stops;
    std::string error;
    EXPECT_FALSE(Engine::Json::ParseEvents("[1]", stops, error));
    EXPECT_EQ(error, "the reader stopped");
}
