/*
 * Checks the runtime type registry against a handful of small fixture types. The registration
 * macros at global scope describe those types by namespace, interfaces, base, constructors and
 * attributes. The tests then read the descriptions back, either through TypeOf with a C++ type or
 * through TypeRegistry with a name. From a description they go on to build objects, so a wrong
 * registration shows up both as wrong metadata and as an object that can't be made.
 */
#include "engine/types/TypeRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Engine;

namespace RegistryTest {

struct IGreeter {
    virtual ~IGreeter() = default;
    virtual std::string Greet() const = 0;
};

struct IClockSource {
    virtual ~IClockSource() = default;
};

struct Clock : Object, IClockSource {};

// The main fixture: it has three constructors and carries the attribute that LoudGreeter is
// expected to inherit.
struct Greeter : Object, IGreeter {
    std::shared_ptr<IClockSource> clock;
    // The registry describes this vector parameter as IReadOnlyList<IGreeter>, not as a vector
    // type.
    std::vector<std::shared_ptr<IGreeter>> others;
    // Not named in the registration below, yet it is expected as the first entry of the
    // constructor list.
    Greeter() = default;
    explicit Greeter(std::shared_ptr<IClockSource> c) : clock(std::move(c)) {}
    Greeter(std::shared_ptr<IClockSource> c, std::vector<std::shared_ptr<IGreeter>> o) : clock(std::move(c)), others(std::move(o)) {}
    std::string Greet() const override { return "hello"; }
};

// Registered with its base alone, so its link to IGreeter and its Marker have to be found through
// Greeter.
struct LoudGreeter : Greeter {
    std::string Greet() const override { return "HELLO"; }
};

struct Outer : Object {
    struct Inner : Object {};
};

// A plain struct without Object as a base, which is enough for a type used as an attribute.
struct Marker {
    int order;
};

// The one constructor needs an argument, so creating this type without arguments has to give null.
struct NoDefault : Object {
    explicit NoDefault(std::shared_ptr<IClockSource>) {}
};

} // namespace RegistryTest

using namespace RegistryTest;

// The string after the type is its namespace: Greeter with "Game.Talk" becomes
// "Game.Talk.Greeter". BRIM_TYPE_IN takes an assembly name as well, which the lookups by qualified
// name below depend on.
BRIM_INTERFACE(IGreeter, "Game.Talk")
BRIM_INTERFACE(IClockSource, "Game.Time")
BRIM_TYPE(Clock, "Game.Time", .Implements<IClockSource>())
BRIM_TYPE(Greeter, "Game.Talk", .Implements<IGreeter>()
                                     .Ctor<std::shared_ptr<IClockSource>>()
                                     .Ctor<std::shared_ptr<IClockSource>, std::vector<std::shared_ptr<IGreeter>>>()
                                     .Attribute(Marker{-250}))
BRIM_TYPE(LoudGreeter, "Game.Talk", .Base<Greeter>())
BRIM_TYPE(Outer, "Game.Nest")
BRIM_TYPE(Outer::Inner, "Game.Nest", .NestedIn<Outer>())
BRIM_TYPE_IN(NoDefault, "Game.Time", "Corvel.Framework", .Ctor<std::shared_ptr<IClockSource>>())

TEST(TypeRegistry, NamesOfRegisteredBuiltInAndGenericTypes)
{
    struct Row {
        TypeId type;
        std::string name;
        std::string fullName;
    };
    // Nested types are joined to their outer type with "+". Generic names carry the argument count
    // after a backtick, and the full name adds each argument with its assembly in double brackets.
    const Row rows[] = {
        {TypeOf<Greeter>(), "Greeter", "Game.Talk.Greeter"},
        {TypeOf<Outer::Inner>(), "Inner", "Game.Nest.Outer+Inner"},
        {TypeOf<std::string>(), "String", "System.String"},
        {TypeOf<std::int32_t>(), "Int32", "System.Int32"},
        {TypeOf<Object>(), "Object", "System.Object"},
        {TypeOf<std::vector<std::string>>(), "List`1", "System.Collections.Generic.List`1[[System.String, mscorlib]]"},
        {TypeOf<IReadOnlyList<IGreeter>>(), "IReadOnlyList`1",
         "System.Collections.Generic.IReadOnlyList`1[[Game.Talk.IGreeter, Brimrock]]"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.type->Name(), r.name);
        EXPECT_EQ(r.type->FullName(), r.fullName);
    }
    // A vector of strings is a closed generic type: its definition is the open form and its first
    // argument is the string type.
    TypeId list = TypeOf<std::vector<std::string>>();
    ASSERT_TRUE(list->IsGenericType());
    EXPECT_TRUE(list->GenericTypeDefinition()->IsGenericTypeDefinition());
    EXPECT_EQ(list->GenericArguments().front(), TypeOf<std::string>());
    using IntGrid = Array<std::int32_t, 2>;
    EXPECT_EQ(TypeOf<IntGrid>()->ArrayRank(), 2);
    EXPECT_EQ(TypeOf<IntGrid>()->ElementType(), TypeOf<std::int32_t>());
    EXPECT_EQ(TypeOf<NoDefault>()->AssemblyQualifiedName(), "Game.Time.NoDefault, Corvel.Framework");
}

TEST(TypeRegistry, IdentityIsStableAndTheDynamicTypeIsTheCompleteClass)
{
    // const and the reference are dropped before the lookup, so both spellings give the same
    // TypeId.
    EXPECT_EQ(TypeOf<Greeter>(), TypeOf<const Greeter&>());
    std::shared_ptr<Object> loud = std::make_shared<LoudGreeter>();
    EXPECT_EQ(loud->GetType(), TypeOf<LoudGreeter>());
    EXPECT_TRUE(TypeOf<LoudGreeter>()->IsAssignableTo(TypeOf<IGreeter>())) << "through the base class";
    EXPECT_FALSE(TypeOf<Clock>()->IsAssignableTo(TypeOf<IGreeter>()));
    // The object is held as Object, so the answer must come from its dynamic type, LoudGreeter.
    EXPECT_TRUE(TypeOf<IGreeter>()->IsInstance(loud.get()));
    EXPECT_TRUE(TypeOf<IGreeter>()->IsInterface());
}

TEST(TypeRegistry, ConstructorsAreDescribedInOrderAndInvokable)
{
    const auto& ctors = TypeOf<Greeter>()->Constructors();
    // Stops the test here on a wrong count, because the lines below index up to ctors[2].
    ASSERT_EQ(ctors.size(), 3u) << "the parameterless one plus two declared";
    EXPECT_TRUE(ctors[0].parameterTypes.empty());
    ASSERT_EQ(ctors[2].parameterTypes.size(), 2u);
    EXPECT_EQ(ctors[2].parameterTypes[0], TypeOf<IClockSource>());
    EXPECT_EQ(ctors[2].parameterTypes[1], TypeOf<IReadOnlyList<IGreeter>>());
    EXPECT_EQ(ctors[1].Signature(), "Void .ctor(Game.Time.IClockSource)");

    auto clock = std::make_shared<Clock>();
    auto friendOne = std::make_shared<LoudGreeter>();
    // Arguments are passed as objects, so the list travels as an ObjectArray with element type
    // IGreeter. The invoker has to turn it into the vector of shared pointers that the constructor
    // takes.
    auto list = std::make_shared<ObjectArray>(TypeOf<IGreeter>(), std::vector<ObjectPtr>{friendOne});
    std::vector<ObjectPtr> args{clock, list};
    auto made = std::dynamic_pointer_cast<Greeter>(ctors[2].invoke(args));
    ASSERT_TRUE(made);
    // Pointer equality: the new object must share the clock that was passed in, not hold another
    // one.
    EXPECT_EQ(made->clock, clock);
    ASSERT_EQ(made->others.size(), 1u);
    EXPECT_EQ(made->others[0]->Greet(), "HELLO");

    EXPECT_TRUE(TypeOf<NoDefault>()->DefaultConstructor() == nullptr);
    EXPECT_FALSE(TypeOf<NoDefault>()->CreateInstance());
    EXPECT_TRUE(TypeOf<IGreeter>()->Constructors().empty());
}

TEST(TypeRegistry, LookUpAndCreateByName)
{
    EXPECT_EQ(TypeRegistry::FindByName("Game.Talk.Greeter"), TypeOf<Greeter>());
    // Spaces around the name are ignored, and the assembly after the comma is checked.
    EXPECT_EQ(TypeRegistry::FindByName(" Game.Talk.Greeter, Brimrock "), TypeOf<Greeter>());
    // The type exists, but a different assembly name makes the lookup fail instead of being
    // ignored.
    EXPECT_EQ(TypeRegistry::FindByName("Game.Talk.Greeter, Elsewhere"), nullptr);
    EXPECT_EQ(TypeRegistry::FindBySimpleName("LoudGreeter"), TypeOf<LoudGreeter>());
    EXPECT_EQ(TypeRegistry::FindByName("Game.Talk.Nobody"), nullptr);
    auto made = TypeRegistry::CreateInstance("Game.Talk.LoudGreeter");
    ASSERT_TRUE(made);
    EXPECT_EQ(std::dynamic_pointer_cast<IGreeter>(made)->Greet(), "HELLO");
    // The name is valid here; the null result comes from the missing default constructor.
    EXPECT_EQ(TypeRegistry::CreateInstance("Game.Time.NoDefault, Corvel.Framework"), nullptr);
}

TEST(TypeRegistry, AttributesAreInheritedThroughTheBaseChain)
{
    ASSERT_NE(TypeOf<Greeter>()->GetAttribute<Marker>(), nullptr);
    // The value is declared on Greeter and reached through the base chain; passing false, as
    // below, limits the search to the type itself.
    EXPECT_EQ(TypeOf<LoudGreeter>()->GetAttribute<Marker>()->order, -250);
    EXPECT_EQ(TypeOf<LoudGreeter>()->GetAttribute<Marker>(false), nullptr);
    EXPECT_EQ(TypeOf<Clock>()->GetAttribute<Marker>(), nullptr);
}
