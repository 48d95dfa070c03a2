/*
 * Keeps the player's running values in step with the record that gets saved. SetLoadedData adopts
 * a record and copies it into the model; from then on each setter passes HasRecord and writes both
 * the record and the model. Changes of the name or a currency end by firing onUpdateModel_, while
 * room, level, chapter and tutorial step change without it. Rewards and the developer menu's coins
 * are added with SaturatingAdd and go through the same currency setters.
 */
#include "game/flow/Player.h"

#include "engine/content/Serialization.h"
#include "engine/types/Exceptions.h"
#include "framework/common/CustomDebug.h"
#include "game/services/data/DataHub.h"
#include "game/services/dev/IUaService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <limits>

namespace Brimrock::Flow {

using Corvel::CustomDebug;

int SaturatingAdd(int amount, long long change)
{
    // Widened before adding, so two int values cannot overflow: 2147483647 plus 1 gives 2147483648
    // here, and the clamp brings it back to 2147483647.
    const long long sum = static_cast<long long>(amount) + change;
    return static_cast<int>(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::string PlayerVo::ToString() const
{
    return "CurrencySoft: " + std::to_string(CurrencySoft) + ", CurrentLevel: " + std::to_string(CurrentLevel) +
           ", CurrentChapter: " + std::to_string(CurrentChapter);
}

PlayerVo PlayerSetting::CreateDefaultProfile() const
{
    // Only the name and the currencies are copied below, so a level or chapter filled in on the
    // asset does not reach a new player.
    PlayerVo profile;
    profile.Name = defaultPlayerData.Name;
    profile.CurrencyHard = defaultPlayerData.CurrencyHard;
    profile.CurrencySoft = defaultPlayerData.CurrencySoft;
    return profile;
}

Player::Player()
    : onUpdateModel_(std::make_shared<Engine::ReactiveCommand<>>()),
      name_(std::make_shared<Engine::ReactiveProperty<std::string>>()),
      currencySoft_(std::make_shared<Engine::ReactiveProperty<int>>(0)),
      currencyHard_(std::make_shared<Engine::ReactiveProperty<int>>(0))
{
    // Without a developer service nothing is subscribed and addCoins_ stays null, which is why the
    // destructor tests it.
    if (auto ua = Services::ServicesHub::Instance().UaService())
        addCoins_ = ua->Data().OnAddCoins()->Subscribe([this](int coins) {
            if (coins < 0) {
                CustomDebug::LogWarning("[Player] The developer menu's add-coins takes an amount from 0; " +
                                        std::to_string(coins) + " is refused");
                return;
            }
            // Before a record is loaded SetCurrencySoft refuses the sum, so the coins are dropped
            // with its warning.
            SetCurrencySoft(SaturatingAdd(currencySoft_->Value(), coins));
        });
}

Player::~Player()
{
    // The callback captures this, so the subscription must end with the model.
    if (addCoins_) addCoins_->Dispose();
}

bool Player::HasRecord(const char* setter, const std::string& value) const
{
    if (dataVo_) return true;
    CustomDebug::LogWarning(std::string("[Player] ") + setter + "(" + value +
                            ") before the saved game was loaded: nothing changed");
    return false;
}

void Player::SelectChapter(int chapter)
{
    // When the data hub has no chapter data, the selection is skipped and the player's own chapter
    // value still stands.
    if (auto chapters = Data::DataHub::Instance().Chapter()) chapters->SetCurrentChapter(chapter);
}

void Player::SetLoadedData(std::shared_ptr<PlayerVo> data)
{
    // Checked before anything is assigned, so a null leaves the current record and the model as
    // they were.
    if (!data) throw Engine::ArgumentNullException("data");
    // In place before the values are published, so a subscriber to the name or a currency already
    // finds the new record through DataVo.
    dataVo_ = std::move(data);
    name_->SetValue(dataVo_->Name);
    currencyHard_->SetValue(dataVo_->CurrencyHard);
    currencySoft_->SetValue(dataVo_->CurrencySoft);
    currentRoom_ = dataVo_->CurrentRoom;
    currentLevel_ = dataVo_->CurrentLevel;
    currentChapter_ = dataVo_->CurrentChapter;
    currentTutorialStep_ = dataVo_->CurrentTutorialStep;
    SelectChapter(currentChapter_);
    // Fired last, so listeners find every value restored.
    onUpdateModel_->Execute();
}

void Player::SetName(const std::string& name)
{
    if (!HasRecord("SetName", name)) return;
    // The record is written before the property, whose subscribers may read it; the currency
    // setters keep the same order. Setting an equal value publishes nothing on the property, yet
    // onUpdateModel_ still fires.
    dataVo_->Name = name;
    name_->SetValue(name);
    onUpdateModel_->Execute();
}

void Player::SetCurrencySoft(int value)
{
    if (!HasRecord("SetCurrencySoft", std::to_string(value))) return;
    dataVo_->CurrencySoft = value;
    currencySoft_->SetValue(value);
    onUpdateModel_->Execute();
}

void Player::SetCurrencyHard(int value)
{
    if (!HasRecord("SetCurrencyHard", std::to_string(value))) return;
    dataVo_->CurrencyHard = value;
    currencyHard_->SetValue(value);
    onUpdateModel_->Execute();
}

void Player::SetCurrentRoom(int value)
{
    if (!HasRecord("SetCurrentRoom", std::to_string(value))) return;
    dataVo_->CurrentRoom = currentRoom_ = value;
}

void Player::SetCurrentLevel(int value)
{
    if (!HasRecord("SetCurrentLevel", std::to_string(value))) return;
    dataVo_->CurrentLevel = currentLevel_ = value;
}

void Player::SetCurrentChapter(int value)
{
    if (!HasRecord("SetCurrentChapter", std::to_string(value))) return;
    dataVo_->CurrentChapter = currentChapter_ = value;
    // Called after both the model and the record hold the new chapter, so code reacting to the
    // selection reads the new value.
    SelectChapter(value);
}

void Player::SetCurrentTutorialStep(int value)
{
    if (!HasRecord("SetCurrentTutorialStep", std::to_string(value))) return;
    dataVo_->CurrentTutorialStep = currentTutorialStep_ = value;
}

void Player::ApplyRewards(const std::vector<Data::CurrencyVo>& rewards)
{
    // Checked first, so a bad entry never leaves the list half granted.
    std::vector<const Data::CurrencyVo*> valid;
    // The pointers lead into the caller's list, which must not change until the last reward is
    // granted.
    valid.reserve(rewards.size());
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        const auto type = rewards[i].Type;
        if (type == Data::ECurrencyType::Soft || type == Data::ECurrencyType::Hard) {
            valid.push_back(&rewards[i]);
            continue;
        }
        CustomDebug::LogError("[Player] ApplyRewards: reward " + std::to_string(i) + " has the currency type " +
                              std::to_string(static_cast<int>(type)) + ", neither Soft nor Hard: skipped (amount " +
                              std::to_string(rewards[i].Amount) + ")");
    }
    // Each reward is published by itself: from 100 soft, rewards of 10 and 5 give 110 and then
    // 115, with an update for each.
    for (const Data::CurrencyVo* reward : valid) ApplyReward(*reward);
}

void Player::ApplyReward(const Data::CurrencyVo& currency)
{
    switch (currency.Type) {
    case Data::ECurrencyType::Hard: SetCurrencyHard(SaturatingAdd(currencyHard_->Value(), currency.Amount)); return;
    case Data::ECurrencyType::Soft: SetCurrencySoft(SaturatingAdd(currencySoft_->Value(), currency.Amount)); return;
    }
    // ApplyRewards has filtered other types out by now, so only a direct call can end here.
    throw Engine::ArgumentOutOfRangeException("currency.Type", "Unknown currency type " +
                                                                   std::to_string(static_cast<int>(currency.Type)));
}

} // namespace Brimrock::Flow

BRIM_INTERFACE(Brimrock::Flow::IPlayerSetting, "Brimrock.Flow")
BRIM_ASSET(Brimrock::Flow::PlayerSetting, "Brimrock.Flow",
          .Base<Engine::ScriptableObject>().Implements<Brimrock::Flow::IPlayerSetting>())
BRIM_INTERFACE(Brimrock::Flow::IPlayer, "Brimrock.Flow")
BRIM_TYPE(Brimrock::Flow::Player, "Brimrock.Flow", .Implements<Brimrock::Flow::IPlayer>())
