/*
 * Keeps one table of builder functions for the whole program, indexed by the part's enum value.
 * Registering replaces the slot's function, and running a part calls whatever its slot holds at
 * that moment.
 */
#include "game/level/assets/CharacterAssembly.h"

namespace Brimrock::Level {

CharacterAssembly::Builders& CharacterAssembly::Table()
{
    // Built on the first call, so a registration made during another source file's static
    // initialization still finds a ready table.
    static Builders builders;
    return builders;
}

void CharacterAssembly::Register(EnemyPart part, EnemyBuilder builder)
{
    // at() throws for an out-of-range value such as Count instead of writing past the array.
    Table().enemy.at(static_cast<std::size_t>(part)) = std::move(builder);
}

void CharacterAssembly::Register(HeroPart part, HeroBuilder builder)
{
    Table().hero.at(static_cast<std::size_t>(part)) = std::move(builder);
}

Engine::Component* CharacterAssembly::Run(EnemyPart part, EnemyAssembly& assembly)
{
    const EnemyBuilder& builder = Table().enemy.at(static_cast<std::size_t>(part));
    return builder ? builder(assembly) : nullptr;
}

Engine::Component* CharacterAssembly::Run(HeroPart part, HeroAssembly& assembly)
{
    const HeroBuilder& builder = Table().hero.at(static_cast<std::size_t>(part));
    return builder ? builder(assembly) : nullptr;
}

CharacterAssembly::Builders CharacterAssembly::Snapshot() { return Table(); }

void CharacterAssembly::Restore(Builders builders) { Table() = std::move(builders); }

} // namespace Brimrock::Level
