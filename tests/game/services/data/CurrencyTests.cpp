// A currency amount in JSON: written with the kind's name, read in that form and in the
// content files' numbered form; a kind that is neither, or a bad amount, is an error that
// leaves the record as it was.
#include "engine/content/Json.h"
#include "game/services/data/Currency.h"
#include "game/services/data/LevelRecords.h"

#include <gtest/gtest.h>

using namespace Brimrock::Data;

namespace {

// The tests compare this text character by character, so the key order, the key names and the lack
// of spaces are part of what they pin.
std::string Written(const CurrencyVo& currency)
{
    Engine::Json::Value value;
    Engine::Json::WriteContext ctx;
    Engine::Json::Write(value, currency, ctx);
    return value.dump();
}

// Reads `json` over a record that starts as Hard 7; `errors` is the number of read errors.
CurrencyVo Read(const std::string& json, std::size_t& errors)
{
    // Hard 7 shares no amount with the texts the tests read. A record left alone still shows 7,
    // and a read that took over only one of the two fields would show a mix such as Soft 7.
    CurrencyVo currency(ECurrencyType::Hard, 7);
    Engine::Json::ReadContext ctx;
    Engine::Json::Read(Engine::Json::Value::parse(json), currency, ctx);
    errors = ctx.errors.size();
    return currency;
}

} // namespace

TEST(CurrencyJson, IsWrittenWithTheKindsNameAndReadBackInBothForms)
{
    EXPECT_EQ(Written({ECurrencyType::Soft, 50}), R"({"currency_type":"Soft","Amount":50})");
    EXPECT_EQ(Written({ECurrencyType::Hard, -3}), R"({"currency_type":"Hard","Amount":-3})");

    // The table covers both kinds in both forms. In the numbered form 1 is Soft and 2 is Hard. The
    // last row has no kind, so its Hard comes from the record that Read starts with.
    struct Case {
        const char* json;
        CurrencyVo expected;
    };
    const Case cases[] = {
        {R"({"currency_type":"Soft","Amount":50})", {ECurrencyType::Soft, 50}},
        {R"({"currency_type":"Hard","Amount":3})", {ECurrencyType::Hard, 3}},
        {R"({"Type":1,"Amount":100})", {ECurrencyType::Soft, 100}},
        {R"({"Type":2,"Amount":20})", {ECurrencyType::Hard, 20}},
        {R"({"Amount":9})", {ECurrencyType::Hard, 9}}, // a missing kind keeps the record's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::size_t errors = 0;
        // Read fills the count while this check is evaluated, so the count is looked at in a
        // statement of its own.
        EXPECT_EQ(Read(c.json, errors), c.expected);
        EXPECT_EQ(errors, 0u);
    }
    // What Written produces is fed straight back to Read, so the two must agree on the format. An
    // amount of 0 must come back as 0 and not as the starting 7.
    for (const CurrencyVo& currency : {CurrencyVo(ECurrencyType::Soft, 0), CurrencyVo(ECurrencyType::Hard, 123456)}) {
        std::size_t errors = 0;
        EXPECT_EQ(Read(Written(currency), errors), currency);
    }
}

TEST(CurrencyJson, ABadKindOrAmountIsAnErrorAndChangesNothing)
{
    // Names are case-sensitive, `currency_type` takes only a name and `Type` only a number, with 0
    // and 3 lying just outside the known 1 and 2. The texts with a good Soft and a bad amount show
    // that the kind is not taken over before the amount is accepted. The last two are not objects
    // at all.
    for (const char* json : {R"({"currency_type":"Gold","Amount":5})", R"({"currency_type":"soft","Amount":5})",
                             R"({"currency_type":1,"Amount":5})", R"({"Type":0,"Amount":5})", R"({"Type":3,"Amount":5})",
                             R"({"Type":"Soft","Amount":5})", R"({"currency_type":"Soft","Amount":"5"})",
                             R"({"currency_type":"Soft","Amount":2.5})", R"([1, 5])", R"("Soft")"}) {
        SCOPED_TRACE(json);
        std::size_t errors = 0;
        EXPECT_EQ(Read(json, errors), CurrencyVo(ECurrencyType::Hard, 7));
        // One bad text counts as one error, whichever part of it was refused.
        EXPECT_EQ(errors, 1u);
    }
}

TEST(CurrencyJson, HasItsLogText)
{
    EXPECT_EQ(CurrencyVo(ECurrencyType::Soft, 50).ToString(), "Type: Soft, Amount: 50");
    EXPECT_EQ(CurrencyVo(ECurrencyType::Hard, 2).ToString(), "Type: Hard, Amount: 2");
}

TEST(CurrencyJson, LocationRewardsOfTheContentFormAreRead)
{
    // The win list uses the numbered form and the lose list the named one, so both forms pass
    // through the read of a nested list.
    Location location;
    Engine::Json::ReadContext ctx;
    Engine::Json::Read(Engine::Json::Value::parse(
                           R"({"rewardsWin": [{"Type": 1, "Amount": 100}], "rewardsLose": [{"currency_type": "Hard", "Amount": 2}]})"),
                       location, ctx);
    EXPECT_TRUE(ctx.Ok());
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    EXPECT_EQ(location.GetRewardsWin(), (std::vector<CurrencyVo>{{ECurrencyType::Soft, 100}}));
    EXPECT_EQ(location.GetRewardsLose(), (std::vector<CurrencyVo>{{ECurrencyType::Hard, 2}}));
}
