/*
 * Registers the container tests' interfaces and classes with the type registry. Entries name the
 * interface a class implements or its constructors, while Tracked and TrackedB give neither. X
 * asks for IY and Y for IX, which makes the pair circular.
 */
#include "tests/framework/ioc/TestServices.h"

using namespace IocTest;

BRIM_INTERFACE(IA, "IocTest")
BRIM_INTERFACE(IB, "IocTest")
BRIM_INTERFACE(IC, "IocTest")
BRIM_INTERFACE(IX, "IocTest")
BRIM_INTERFACE(IY, "IocTest")
BRIM_TYPE(A, "IocTest", .Implements<IA>())
BRIM_TYPE(A2, "IocTest", .Implements<IA>())
BRIM_TYPE(B, "IocTest", .Implements<IB>())
BRIM_TYPE(NeedsAB, "IocTest", .Ctor<std::shared_ptr<IA>, std::shared_ptr<IB>>().Ctor<std::shared_ptr<IA>>())
BRIM_TYPE(EitherAB, "IocTest", .Ctor<std::shared_ptr<IA>>().Ctor<std::shared_ptr<IB>>())
BRIM_TYPE(OnlyA, "IocTest", .Ctor<std::shared_ptr<IA>>())
BRIM_TYPE(AllAs, "IocTest", .Ctor<std::vector<std::shared_ptr<IA>>>())
BRIM_TYPE(X, "IocTest", .Ctor<std::shared_ptr<IY>>())
BRIM_TYPE(Y, "IocTest", .Ctor<std::shared_ptr<IX>>())
BRIM_TYPE(Tracked, "IocTest")
BRIM_TYPE(TrackedB, "IocTest")
