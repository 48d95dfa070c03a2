// The platform purchase service's store (Purchasing.h): no Java class, only the answers
// that say which products the store sells and what the account owns: none by default.
#include "engine/sdk/NativeSimulator.h"
#include "engine/sdk/Purchasing.h"
#include "engine/sdk/internal/ClassTables.h"

namespace Engine::Sdk::Internal {

void InstallPurchasing(NativeSimulator& sim)
{
    sim.DeclareAnswer(PurchasingSim::ProductsAnswer, std::string("[]"));
    sim.DeclareAnswer(PurchasingSim::OwnedAnswer, std::string("[]"));
}

} // namespace Engine::Sdk::Internal
