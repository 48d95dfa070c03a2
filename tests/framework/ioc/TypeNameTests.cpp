/*
 * Checks the C#-style names that TypeNameHelper gives to types, with one table of type, flags and
 * expected text that a single loop runs through.
 */
#include "framework/ioc/TypeNameHelper.h"
#include "tests/framework/ioc/TestServices.h"

#include <gtest/gtest.h>

#include <map>

using Corvel::TypeNameHelper;
using namespace Engine;

TEST(TypeNames, DisplayNameTable)
{
    // Taking the definition drops the int argument, so these rows show an open type: `List<>`, or
    // `List<T>` when paramNames is set.
    TypeId listDef = TypeOf<std::vector<int>>()->GenericTypeDefinition();
    TypeId dictDef = TypeOf<std::map<std::string, int>>()->GenericTypeDefinition();
    struct Row {
        TypeId type;
        bool fullName;
        bool paramNames;
        std::string expected;
    };
    // The rank of an array becomes commas between the brackets: rank 2 gives `int[,]`, rank 1
    // gives `string[]`. Type arguments follow the same naming as the outer type.
    const Row rows[] = {
        {TypeOf<std::vector<std::string>>(), true, false, "System.Collections.Generic.List<string>"},
        {TypeOf<std::vector<std::string>>(), false, false, "List<string>"},
        {TypeOf<Array<std::int32_t, 2>>(), true, false, "int[,]"},
        {TypeOf<Array<std::string, 1>>(), true, false, "string[]"},
        {TypeOf<std::map<std::string, std::vector<IocTest::A>>>(), true, false,
         "System.Collections.Generic.Dictionary<string, System.Collections.Generic.List<IocTest.A>>"},
        {listDef, true, false, "System.Collections.Generic.List<>"},
        {listDef, true, true, "System.Collections.Generic.List<T>"},
        {dictDef, true, false, "System.Collections.Generic.Dictionary<,>"},
        {dictDef, true, true, "System.Collections.Generic.Dictionary<TKey, TValue>"},
        {TypeOf<IocTest::A>(), true, false, "IocTest.A"},
        {TypeOf<IocTest::A>(), false, false, "A"},
        {TypeOf<Object>(), true, false, "object"},
        {TypeOf<double>(), true, false, "double"},
    };
    for (const Row& r : rows) EXPECT_EQ(TypeNameHelper::GetTypeDisplayName(r.type, r.fullName, r.paramNames), r.expected);
    // The template form takes the type as its argument; both flags are left at their defaults.
    EXPECT_EQ(TypeNameHelper::GetTypeDisplayName<std::int64_t>(), "long");
}
