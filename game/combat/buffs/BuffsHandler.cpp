#include "game/combat/buffs/BuffsHandler.h"

#include "engine/content/Serialization.h"
#include "engine/core/Time.h"
#include "game/characters/ICharacterManager.h"
#include "game/characters/ISkinHandler.h"
#include "game/services/events/IEventsService.h"

#include <algorithm>

namespace Brimrock::Combat {

using Character::ICharacterManager;

namespace {

// A summing stack: counted and tinted per stack.
const IBuffStack* SummingStack(const IBuff& buff)
{
    const auto* stack = dynamic_cast<const IBuffStack*>(&buff);
    // A stack that does not sum yields null here, so AddBuff treats it like an ordinary buff.
    return stack && stack->ShouldApplySummation() ? stack : nullptr;
}

} // namespace

namespace {

// Copies a character may hold, or keep ended, at once before its lists grow: room made
// with the handler, so that a fight bringing buffs together in a way it has not before
// still adds them without a new list.
constexpr std::size_t kListRoom = 8;

} // namespace

BuffsHandler::BuffsHandler() : disposables(std::make_shared<Engine::CompositeDisposable>())
{
    for (auto* list : {&characterBuffs, &spareBuffs, &scratchBuffs}) list->reserve(kListRoom);
    for (auto* list : {&expiryTokens, &spareTokens, &scratchTokens}) list->reserve(kListRoom);
}

BuffsHandler::~BuffsHandler() = default;

void BuffsHandler::Initialize(ICharacterManager* manager, Character::IStatsHandler* handler,
                              std::shared_ptr<Services::Events::IEventsService> eventsService,
                              Character::ISkinHandler* skinHandler)
{
    characterManager = manager;
    statsHandler = handler;
    events = std::move(eventsService);
    skin = skinHandler;
    // Without the service, buffs still work through AddBuff and FixedUpdate, but death and the end
    // of a room no longer clear them.
    if (!events) return;
    auto& characters = events->CharacterEvents();
    characters.OnBuffSet().Add(Services::Events::ListenerId::Of(this),
                               [this](ICharacterManager* sender, ICharacterManager* target, const BuffPtr& buff) {
                                   // The event is shared by all characters, so other targets are
                                   // filtered out; the null test stops a null target from matching
                                   // an unset manager.
                                   if (target && target == characterManager) AddBuff(sender, buff);
                               });
    listensToBuffSet = true;
    Engine::Handle<BuffsHandler> self(this);
    disposables->Add(characters.CharacterDied()->Subscribe([self](ICharacterManager* died) {
        BuffsHandler* handler = self.Get();
        if (handler && died && died == handler->characterManager) handler->OnCharacterDied();
    }));
    disposables->Add(events->LevelEvents().RoomFinished()->Subscribe([self](Level::LevelController*) {
        if (BuffsHandler* handler = self.Get()) handler->Clear();
    }));
}

void BuffsHandler::AddBuff(ICharacterManager* buffSender, const BuffPtr& buff)
{
    if (!buff) return;
    const std::string& id = buff->BuffId();
    if (const IBuffStack* stack = SummingStack(*buff)) {
        const int held = GetBuffCount(id);
        if (held < stack->MaximumStacksNumber()) {
            AddNewCopy(buffSender, *buff);
            SetStackColor(*stack, held);
            return;
        }
        auto first = std::find_if(characterBuffs.begin(), characterBuffs.end(),
                                  [&id](const BuffPtr& held) { return held->BuffId() == id; });
        if (first == characterBuffs.end()) return;
        // Kept alive through the call: an overload may end the copy.
        BuffPtr target = *first;
        if (auto* heldStack = dynamic_cast<IBuffStack*>(target.get())) heldStack->OverImpact(characterManager);
        return;
    }
    if (dynamic_cast<const IBuffSimpleStack*>(buff.get())) {
        AddNewCopy(buffSender, *buff);
        return;
    }
    auto first = std::find_if(characterBuffs.begin(), characterBuffs.end(),
                              [&id](const BuffPtr& held) { return held->BuffId() == id; });
    if (first != characterBuffs.end()) {
        BuffPtr target = *first;
        target->Reset(characterManager);
        return;
    }
    AddNewCopy(buffSender, *buff);
}

void BuffsHandler::AddNewCopy(ICharacterManager* buffSender, const IBuff& source)
{
    BuffPtr copy;
    Engine::SignalToken token = 0;
    if (!TakeSpare(source, copy, token)) {
        copy = source.Copy();
        if (!copy) return;
        Engine::Handle<BuffsHandler> self(this);
        // Stays connected while the handler keeps the copy, held or ended: an expiry it
        // raises while it is not held finds nothing to drop.
        token = copy->OnBuffExpired().Connect([self](IBuff* buff, ICharacterManager* character) {
            if (BuffsHandler* handler = self.Get()) handler->OnBuffExpired(buff, character);
        });
    }
    characterBuffs.push_back(copy);
    expiryTokens.push_back(token);
    copy->ApplyBuff(buffSender, characterManager, skin ? skin->EffectsRoot() : nullptr);
}

bool BuffsHandler::TakeSpare(const IBuff& source, BuffPtr& copy, Engine::SignalToken& token)
{
    for (std::size_t i = 0; i < spareBuffs.size(); ++i) {
        // Only a copy nobody else holds: one still inside its own call (ending, ticking)
        // or kept by a caller is never changed under it.
        if (spareBuffs[i].use_count() != 1 || !spareBuffs[i]->Rearm(source)) continue;
        copy = std::move(spareBuffs[i]);
        token = spareTokens[i];
        spareBuffs.erase(spareBuffs.begin() + static_cast<std::ptrdiff_t>(i));
        spareTokens.erase(spareTokens.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
    }
    return false;
}

void BuffsHandler::KeepSpare(BuffPtr copy, Engine::SignalToken token)
{
    spareBuffs.push_back(std::move(copy));
    spareTokens.push_back(token);
}

void BuffsHandler::SetStackColor(const IBuffStack& stack, int index)
{
    const auto& colors = stack.StackColor();
    // An index past the colour list leaves the present tint alone.
    if (index < 0 || index >= static_cast<int>(colors.size())) return;
    if (Character::ISkinHandler* tint = TintTarget()) tint->SetColor(colors[static_cast<std::size_t>(index)]);
}

void BuffsHandler::OnBuffExpired(IBuff* buff, ICharacterManager* character)
{
    if (!buff || character != characterManager) return;
    auto found = std::find_if(characterBuffs.begin(), characterBuffs.end(),
                              [buff](const BuffPtr& held) { return held.get() == buff; });
    if (found == characterBuffs.end()) return;
    // Kept until the tint is settled: the list may hold the last reference.
    BuffPtr expired = *found;
    const auto at = static_cast<std::size_t>(found - characterBuffs.begin());
    const Engine::SignalToken token = expiryTokens[at];
    characterBuffs.erase(found);
    expiryTokens.erase(expiryTokens.begin() + static_cast<std::ptrdiff_t>(at));
    KeepSpare(expired, token);

    const IBuffStack* stack = SummingStack(*expired);
    if (!stack) return;
    const int left = GetBuffCount(expired->BuffId());
    if (left == 0) {
        if (Character::ISkinHandler* tint = TintTarget()) tint->ResetOriginalColor();
        return;
    }
    SetStackColor(*stack, left);
}

Character::ISkinHandler* BuffsHandler::TintTarget() const
{
    // The manager's current skin handler is asked for on each call; the one given to Initialize is
    // the fallback, and the result may still be null.
    Character::ISkinHandler* own = characterManager ? characterManager->SkinHandler() : nullptr;
    return own ? own : skin;
}

void BuffsHandler::FixedUpdate()
{
    // Most characters hold nothing most of the time.
    if (!characterBuffs.empty()) Tick(Engine::Time::FixedDeltaTime());
}

void BuffsHandler::Tick(float time)
{
    // Backwards, so a copy that expires in its own tick leaves the walk undisturbed; a
    // tick that empties more of the list (a killing hit clears it) skips what is gone.
    for (std::size_t i = characterBuffs.size(); i-- > 0;) {
        // If five buffs are held and the tick at index 4 clears the list, indices 3 to 0 fail this
        // test.
        if (i >= characterBuffs.size()) continue;
        BuffPtr buff = characterBuffs[i];
        buff->CustomUpdate(characterManager, time);
    }
}

void BuffsHandler::OnCharacterDied()
{
    // A copy of the list: a copy's death may change it. The scratch list is taken for the
    // walk (a nested clearing finds it empty and makes its own).
    std::vector<BuffPtr> held = std::move(scratchBuffs);
    held.assign(characterBuffs.begin(), characterBuffs.end());
    for (const BuffPtr& buff : held) buff->DieCharacter(characterManager);
    held.clear();
    scratchBuffs = std::move(held);
    Clear();
}

void BuffsHandler::Clear()
{
    // The held list goes whole to the walk; the handler goes on with the scratch list's
    // room, and the walk's list is the next scratch.
    std::vector<BuffPtr> held = std::move(scratchBuffs);
    std::vector<Engine::SignalToken> tokens = std::move(scratchTokens);
    held.clear();
    tokens.clear();
    held.swap(characterBuffs);
    tokens.swap(expiryTokens);
    for (const BuffPtr& buff : held) buff->Disable(characterManager);
    for (std::size_t i = 0; i < held.size(); ++i) KeepSpare(std::move(held[i]), tokens[i]);
    held.clear();
    tokens.clear();
    scratchBuffs = std::move(held);
    scratchTokens = std::move(tokens);
    if (Character::ISkinHandler* tint = TintTarget()) tint->ResetOriginalColor();
}

bool BuffsHandler::HasBuff(const std::string& buffName) const
{
    return std::any_of(characterBuffs.begin(), characterBuffs.end(),
                       [&buffName](const BuffPtr& held) { return held->BuffId() == buffName; });
}

int BuffsHandler::GetBuffCount(const std::string& buffId) const
{
    return static_cast<int>(std::count_if(characterBuffs.begin(), characterBuffs.end(),
                                          [&buffId](const BuffPtr& held) { return held->BuffId() == buffId; }));
}

void BuffsHandler::OnDestroy()
{
    disposables->Dispose();
    if (listensToBuffSet && events) events->CharacterEvents().OnBuffSet().Remove(Services::Events::ListenerId::Of(this));
    listensToBuffSet = false;
    for (std::size_t i = 0; i < characterBuffs.size(); ++i)
        characterBuffs[i]->OnBuffExpired().Disconnect(expiryTokens[i]);
    for (std::size_t i = 0; i < spareBuffs.size(); ++i) spareBuffs[i]->OnBuffExpired().Disconnect(spareTokens[i]);
    characterBuffs.clear();
    expiryTokens.clear();
    spareBuffs.clear();
    spareTokens.clear();
}

} // namespace Brimrock::Combat

BRIM_COMPONENT(Brimrock::Combat::BuffsHandler, "Brimrock.Character.Buffs")
