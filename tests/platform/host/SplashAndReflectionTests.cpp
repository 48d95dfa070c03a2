// Splash descriptors' texts, and member access by name over the accessor registry.
#include "platform/host/PlatformInfo.h"
#include "platform/host/PlatformSplash.h"
#include "platform/host/ReflectionHelper.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Corvel;

// Checks the text a splash descriptor gives for itself, and access to a class's members by name at
// run time. The fixture registers the members of Purchase once for the suite; tests then look them
// up by type, name and object, where a null object selects static members. Lookups that find
// nothing give an empty result, while values of the wrong type raise errors. The registry and
// Purchase::created are shared between tests, but each test has its own purchase object.
TEST(PlatformSplash, TextsNameWhatIsSet)
{
    using O = PlatformSplashOrientation;
    struct Case {
        PlatformSplash splash;
        const char* text;
    };
    // The size shows only when both sides are nonzero, so 512 by 0 leaves just "(Landscape)", and
    // Universal is not written at all. A name with no details keeps a trailing blank, as in "Any
    // ", while an empty or blank name with no details gives an empty text.
    const Case cases[] = {
        {PlatformSplash("phoneSplash", "Phone", 1080, 1920, 0, O::Portrait), "Phone (1080x1920, Portrait)"},
        {PlatformSplash("tabletSplash", "Tablet", 1, O::Landscape), "Tablet (Landscape)"},
        {PlatformSplash("anySplash", "Any", 0, O::Universal), "Any "},
        {PlatformSplash("bare", "", 0, O::Universal), ""},
        {PlatformSplash("blank", "  ", 0, 0, 0, O::Universal), ""},
        {PlatformSplash("sized", "", 512, 512, 0, O::Universal), "(512x512)"},
        {PlatformSplash("halfSized", "Wide", 512, 0, 0, O::Landscape), "Wide (Landscape)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.splash.ToString(), c.text) << c.splash.SerializedPropertyName();
    // These checks pick rows by position, the first and the last, so a row inserted into the table
    // shifts what they look at.
    EXPECT_TRUE(cases[0].splash.HasFixedSize());
    EXPECT_FALSE(cases[6].splash.HasFixedSize()) << "both sides must be set";
    EXPECT_EQ(Modules::Platform::PlatformInfo::AndroidTarget(), AndroidTarget::GooglePlay);
}

namespace {

// Offers one member of each kind the registry handles: plain and static fields, a getter with a
// setter, and instance and static methods with and without a result.
class Purchase {
public:
    int quantity = 1;
    std::string sku = "coins_100";
    // Left null on purpose of the lookup tests, which must tell a field that holds null from a
    // field that is not found.
    std::shared_ptr<int> receipt;
    // Keeps its value from one test to the next, so a test sets it before relying on it.
    static inline int created = 0;

    const std::string& Store() const { return store_; }
    void SetStore(std::string store) { store_ = std::move(store); }
    int Add(int more)
    {
        quantity += more;
        return quantity;
    }
    // Multiplies before writing: with quantity 3 and times 2 the text ends in "x6".
    std::string Describe(const std::string& prefix, int times) const { return prefix + sku + "x" + std::to_string(quantity * times); }
    static int Twice(int value) { return 2 * value; }
    static void Reset() { created = 0; }

private:
    std::string store_ = "GooglePlay";
};

// The helper takes the type as a pointer so that null can mean no type. A type_info object lives
// until the program ends, so the pointer stays valid.
const std::type_info* const PurchaseType = &typeid(Purchase);

class Reflection : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so every test finds the same registrations
    // whatever the order they run in.
    static void SetUpTestSuite()
    {
        ReflectionHelper::RegisterField("quantity", &Purchase::quantity);
        // The access level is what the registration says, not what C++ sees: sku is a public
        // member but is registered as non-public.
        ReflectionHelper::RegisterField("sku", &Purchase::sku, MemberAccess::NonPublic);
        ReflectionHelper::RegisterField("receipt", &Purchase::receipt);
        // A pointer to a static member is a plain int pointer that does not carry its class, so
        // the class has to be named.
        ReflectionHelper::RegisterStaticField<Purchase>("created", &Purchase::created);
        ReflectionHelper::RegisterProperty<Purchase, std::string>(
            "Store", [](const Purchase& p) { return p.Store(); }, [](Purchase& p, std::string s) { p.SetStore(std::move(s)); });
        // The null setter makes the property read-only; its value is computed from quantity at
        // each read.
        ReflectionHelper::RegisterProperty<Purchase, int>("Doubled", [](const Purchase& p) { return p.quantity * 2; }, nullptr);
        ReflectionHelper::RegisterMethod("Add", &Purchase::Add);
        // C++ keeps no parameter names at run time, so they are given here in the order of the
        // arguments.
        ReflectionHelper::RegisterMethod("Describe", &Purchase::Describe, MemberAccess::Public, {"prefix", "times"});
        ReflectionHelper::RegisterStaticMethod<Purchase>("Twice", &Purchase::Twice, MemberAccess::NonPublic, {"value"});
        ReflectionHelper::RegisterStaticMethod<Purchase>("Reset", &Purchase::Reset);
    }
    Purchase purchase;
};

} // namespace

TEST_F(Reflection, ValuesByNameOfInstanceAndStaticMembers)
{
    EXPECT_EQ(ReflectionHelper::GetFieldValue<int>(PurchaseType, &purchase, "quantity"), 1);
    EXPECT_EQ(ReflectionHelper::GetFieldValue<std::string>(PurchaseType, &purchase, "sku"), "coins_100") << "non-public too";
    EXPECT_EQ(ReflectionHelper::GetPropertyValue<std::string>(PurchaseType, &purchase, "Store"), "GooglePlay");
    // Twice the initial quantity of 1.
    EXPECT_EQ(ReflectionHelper::GetPropertyValue<int>(PurchaseType, &purchase, "Doubled"), 2);

    ReflectionHelper::SetFieldValue(PurchaseType, &purchase, "quantity", 5);
    ReflectionHelper::SetPropertyValue(PurchaseType, &purchase, "Store", std::string("Amazon"));
    EXPECT_EQ(purchase.quantity, 5);
    EXPECT_EQ(purchase.Store(), "Amazon");

    // Written directly and read by name, then the other way round below, which shows that the
    // accessor works on the variable itself and not on a copy.
    Purchase::created = 3;
    EXPECT_EQ(ReflectionHelper::GetFieldValue<int>(PurchaseType, nullptr, "created"), 3) << "no object: static members";
    // Static members are not found through an object, even though the type and the name match.
    EXPECT_FALSE(ReflectionHelper::GetFieldValue<int>(PurchaseType, &purchase, "created")) << "an object: instance members";
    ReflectionHelper::SetFieldValue(PurchaseType, nullptr, "created", 4);
    EXPECT_EQ(Purchase::created, 4);
}

TEST_F(Reflection, MissingNullAndMistypedMembers)
{
    EXPECT_FALSE(ReflectionHelper::GetFieldValue<int>(PurchaseType, &purchase, "missing"));
    EXPECT_FALSE(ReflectionHelper::GetFieldValue<int>(nullptr, &purchase, "quantity")) << "a null type finds nothing";
    // The name is registered, but for Purchase; the type is part of the lookup, so the same name
    // under int finds nothing.
    EXPECT_FALSE(ReflectionHelper::GetFieldValue<int>(&typeid(int), &purchase, "quantity"));
    EXPECT_FALSE(ReflectionHelper::GetFieldInfo(nullptr, &purchase, "quantity"));
    EXPECT_FALSE(ReflectionHelper::GetPropertyInfo(PurchaseType, &purchase, "quantity")) << "a field is no property";

    // Two levels: the outer result says that the field was found, the inner pointer is the null it
    // holds.
    auto receipt = ReflectionHelper::GetFieldValue<std::shared_ptr<int>>(PurchaseType, &purchase, "receipt");
    ASSERT_TRUE(receipt);
    EXPECT_EQ(*receipt, nullptr);
    // The type must match exactly. An int field is not widened to long, although the value would
    // fit.
    EXPECT_THROW((void)ReflectionHelper::GetFieldValue<long>(PurchaseType, &purchase, "quantity"), InvalidCastException);

    // Writing to a missing member is silently ignored, so a misspelt name goes unnoticed by the
    // caller.
    EXPECT_NO_THROW(ReflectionHelper::SetFieldValue(PurchaseType, &purchase, "missing", 1));
    EXPECT_NO_THROW(ReflectionHelper::SetPropertyValue(PurchaseType, &purchase, "Doubled", 8)) << "no setter: ignored";
    EXPECT_EQ(purchase.quantity, 1);
    // Caught by hand so that the message can be checked; ADD_FAILURE reports the case where
    // nothing is thrown.
    try {
        ReflectionHelper::SetFieldValue(PurchaseType, &purchase, "quantity", std::string("many"));
        ADD_FAILURE();
    } catch (const Engine::ArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find("cannot be converted to type 'int'"), std::string::npos) << e.what();
    }
    // The rejected write left the old value in place.
    EXPECT_EQ(purchase.quantity, 1);

    auto info = ReflectionHelper::GetPropertyInfo(PurchaseType, &purchase, "Doubled");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->canRead);
    EXPECT_FALSE(info->canWrite);
    EXPECT_EQ(info->valueType, typeid(int));
}

TEST_F(Reflection, DelegatesBindOrFailAsAsked)
{
    const auto instanceFlags = BindingFlags::Instance | BindingFlags::Public;
    // The false asks for an empty delegate when binding fails; true asks for an exception instead.
    auto add = ReflectionHelper::CreateDelegateToMethod<int(int)>(PurchaseType, "Add", instanceFlags, false, &purchase);
    ASSERT_TRUE(add);
    // The delegate works on the bound object: 1 + 2 gives 3, and purchase itself now holds 3.
    EXPECT_EQ(add(2), 3);
    EXPECT_EQ(purchase.quantity, 3);

    auto describe = ReflectionHelper::CreateDelegateToMethod<std::string(const std::string&, int)>(PurchaseType, "Describe",
                                                                                                   instanceFlags, true, &purchase);
    // The quantity is 3 after the call to add, so 3 * 2 gives the 6 in the text.
    EXPECT_EQ(describe("pack ", 2), "pack coins_100x6");

    struct Failure {
        const char* name;
        BindingFlags flags;
        bool withInstance;
    };
    // Each row is asked for as int(int), which fits both Add and Twice, so binding fails for the
    // reason noted and not because of the signature.
    const Failure failures[] = {
        {"Add", BindingFlags::Instance | BindingFlags::NonPublic, true}, // Add is public
        {"Add", BindingFlags::Static | BindingFlags::Public, true},      // Add is an instance method
        {"Add", instanceFlags, false},                                    // no instance to bind
        {"Twice", BindingFlags::Static | BindingFlags::NonPublic, true},  // a static method takes none
        {"Missing", instanceFlags, true},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        void* instance = f.withInstance ? &purchase : nullptr;
        // The same request is made in both modes: first it must give an empty delegate, then it
        // must throw.
        EXPECT_FALSE(ReflectionHelper::CreateDelegateToMethod<int(int)>(PurchaseType, f.name, f.flags, false, instance));
        EXPECT_THROW(ReflectionHelper::CreateDelegateToMethod<int(int)>(PurchaseType, f.name, f.flags, true, instance),
                     Engine::ArgumentException);
    }
    // Only the result type differs, long instead of int, and that is enough to refuse the binding.
    EXPECT_FALSE(ReflectionHelper::CreateDelegateToMethod<long(int)>(PurchaseType, "Add", instanceFlags, false, &purchase))
        << "another signature";

    // No object is passed, and the flags must say non-public because Twice was registered that
    // way.
    auto twice = ReflectionHelper::CreateDelegateToMethod<int(int)>(PurchaseType, "Twice",
                                                                    BindingFlags::Static | BindingFlags::NonPublic, false);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice(21), 42);

    // Both delegates are bound to the same purchase, so the getter sees what the setter wrote.
    auto get = ReflectionHelper::CreateDelegateToPropertyGet<std::string>(PurchaseType, &purchase, "Store", false);
    auto set = ReflectionHelper::CreateDelegateToPropertySet<std::string>(PurchaseType, &purchase, "Store", false);
    ASSERT_TRUE(get && set);
    set("Huawei");
    EXPECT_EQ(get(), "Huawei");
    EXPECT_FALSE(ReflectionHelper::CreateDelegateToPropertySet<int>(PurchaseType, &purchase, "Doubled", false)) << "read-only";
    EXPECT_FALSE(ReflectionHelper::CreateDelegateToPropertyGet<int>(PurchaseType, &purchase, "Store", false)) << "another type";
    EXPECT_THROW(ReflectionHelper::CreateDelegateToPropertyGet<int>(PurchaseType, &purchase, "Store", true), Engine::ArgumentException);
}

TEST_F(Reflection, AMethodCalledWithAListOfArguments)
{
    // Without a signature the caller gets a method object that describes its parameters and takes
    // its arguments as a list of std::any.
    auto twice = ReflectionHelper::CreateDelegateToMethod(PurchaseType, "Twice", BindingFlags::Static | BindingFlags::NonPublic);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->ParameterNames(), std::vector<std::string>{"value"});
    ASSERT_EQ(twice->ParameterTypes().size(), 1u);
    EXPECT_EQ(twice->ParameterTypes()[0], typeid(int));
    EXPECT_EQ(std::any_cast<int>(twice->Invoke({std::any(4)})), 8);
    // A wrong number of arguments is refused, and so is a wrong type: the text "4" is not turned
    // into a number.
    EXPECT_THROW(twice->Invoke({}), Engine::ArgumentException);
    EXPECT_THROW(twice->Invoke({std::any(std::string("4"))}), Engine::ArgumentException);

    // A nonzero start value makes the effect of Reset visible.
    Purchase::created = 9;
    auto reset = ReflectionHelper::CreateDelegateToMethod(PurchaseType, "Reset", BindingFlags::Static | BindingFlags::Public);
    ASSERT_TRUE(reset);
    EXPECT_FALSE(reset->Invoke({}).has_value()) << "void";
    EXPECT_EQ(Purchase::created, 0);
    // By default a failed lookup gives an empty result; Twice is non-public, so a public search
    // misses it.
    EXPECT_FALSE(ReflectionHelper::CreateDelegateToMethod(PurchaseType, "Twice", BindingFlags::Static | BindingFlags::Public));
}
