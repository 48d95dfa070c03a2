/*
 * Fills a developer menu with five pages (cheats, gameplay, debug, player data, camera) and stops
 * game time and tweens while that menu is open. The service constructor connects to the menu's
 * open state first, then asks the host for a tab per page and lets the page add its widgets there.
 * From then on control runs the other way: a widget's callback calls into its page object, which
 * writes a preference, changes engine state or asks a game service to act. Start values are set on
 * a widget before its callback is attached, so building a page does not trigger the actions. Work
 * that may finish after a page is gone holds a weak pointer and does nothing once that pointer has
 * expired.
 */
#include "devtools/game/UaService.h"

#include "devtools/game/DevContentExtension.h"
#include "devtools/uamenu/ButtonWidgets.h"
#include "devtools/uamenu/ChoiceWidgets.h"
#include "devtools/uamenu/ColorWidget.h"
#include "devtools/uamenu/DevContent.h"
#include "devtools/uamenu/SliderWidget.h"
#include "devtools/uamenu/TabsWidget.h"
#include "devtools/uamenu/TumblerWidget.h"
#include "engine/content/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Objects.h"
#include "engine/core/Time.h"
#include "engine/di/Context.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/OutlineEffect.h"
#include "engine/render/RenderSettings.h"
#include "engine/tween/Tweens.h"
#include "engine/types/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "framework/common/CustomDebug.h"
#include "framework/startup/Services.h"
#include "framework/storage/CustomPlayerPrefs.h"
#include "game/flow/GameSceneRefs.h"
#include "game/level/ILevelService.h"
#include "game/level/assets/AssetPaths.h"
#include "game/services/content/GoogleSpreadsheetService.h"
#include "game/services/core/PrefsKeys.h"
#include "game/services/data/DataHub.h"
#include "game/services/events/IEventsService.h"
#include "game/services/hub/ServicesHub.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace Brimrock::Ua {

using Modules::UaMenu::ButtonModel;
using Modules::UaMenu::ColorModel;
using Modules::UaMenu::DevContent;
using Modules::UaMenu::DropdownModel;
using Modules::UaMenu::SeparatorModel;
using Modules::UaMenu::SliderModel;
using Modules::UaMenu::TumblerModel;
using Services::PrefsKeys;

namespace {

void AddSeparator(DevContent& host, const std::string& label, int tabIndex)
{
    auto model = std::make_shared<SeparatorModel>();
    model->SetLabel(label);
    host.AddWidget(model, tabIndex);
}

// The start state goes in before onChange is attached, so this SetValue cannot run the callback.
// Keep that order: a tumbler built as off would otherwise act as if someone had just switched it
// off.
std::shared_ptr<TumblerModel> AddTumbler(DevContent& host, const std::string& label, bool start,
                                         std::function<void(bool)> onChange, int tabIndex)
{
    auto model = std::make_shared<TumblerModel>();
    model->SetLabel(label);
    model->SetValue(start);
    model->onChange = std::move(onChange);
    return host.AddWidget(model, tabIndex);
}

// The click action is kept by the model and runs long after this call, so whatever the lambda
// captures has to live as long as the button.
std::shared_ptr<ButtonModel> AddButton(DevContent& host, const std::string& label, const std::string& text,
                                       std::function<void()> onClick, int tabIndex)
{
    auto model = std::make_shared<ButtonModel>();
    model->SetLabel(label);
    model->SetButton(text);
    model->onClick = std::move(onClick);
    return host.AddWidget(model, tabIndex);
}

// Returns a list that is not yet on a page. The caller attaches onChange and then adds it, so
// choosing the start entry here is not taken for a user's choice. `start` is an index into
// `options`.
std::shared_ptr<DropdownModel> MakeDropdown(const std::string& label, std::vector<std::string> options, int start)
{
    auto model = std::make_shared<DropdownModel>();
    model->SetLabel(label);
    model->SetOptions(std::move(options));
    model->SetValue(start);
    return model;
}

// Puts the list back on its empty entry without announcing it: the change action is
// detached while the value is reset.
void ResetQuietly(DropdownModel& list)
{
    // All three actions are copied before they are cleared, because a change of value can be
    // announced through more than one of them. The copies go back afterwards, so the next choice
    // by hand is heard again.
    const auto onChange = list.onChange;
    const auto onIndexChange = list.onIndexChange;
    const auto onValueChange = list.onValueChange;
    list.onChange.Clear();
    list.onIndexChange.Clear();
    list.onValueChange.Clear();
    list.SetValue(0);
    list.onChange = onChange;
    list.onIndexChange = onIndexChange;
    list.onValueChange = onValueChange;
}

// Turns a failing services hub into a logged error and a null result, so a page can still be built
// and a click still handled without events. Callers have to test the result before using it.
std::shared_ptr<Services::Events::IEventsService> TryEvents()
{
    try {
        return Services::ServicesHub::Instance().EventsService();
    } catch (const std::exception& e) {
        Corvel::CustomDebug::LogError(std::string("[UaService] No events service: ") + e.what());
        return nullptr;
    }
}

} // namespace

// The range is set before the value, so the value meets its own limits and not the model's
// defaults. The callback comes last, after the start value is in place.
std::shared_ptr<SliderModel> DevContentExtension::AddFloatSlider(DevContent& devContent, const std::string& name,
                                                                 float min, float max, float value,
                                                                 std::function<void(float)> onChange, int tabIndex)
{
    auto model = std::make_shared<SliderModel>();
    model->SetLabel(name);
    model->SetMin(min);
    model->SetMax(max);
    model->SetValue(value);
    model->onChange = std::move(onChange);
    return devContent.AddWidget(model, tabIndex);
}

// ---------------------------------------------------------------- cheats

// The switches are read from and written to the preferences on every access, so they
// survive restarts.
bool UaCheats::Flag(const char* key) const { return prefs_->GetBool(key, false); }
void UaCheats::SetFlag(const char* key, bool value) { prefs_->SetBool(key, value); }

// A key that was never written reads as false through Flag, so these seven switches are off on a
// fresh set of preferences.
bool UaCheats::IsGodHealth() const { return Flag(PrefsKeys::Ua::IsGodHealth); }
bool UaCheats::IsGodDamage() const { return Flag(PrefsKeys::Ua::IsGodDamage); }
bool UaCheats::IsGodShooting() const { return Flag(PrefsKeys::Ua::IsGodShooting); }
bool UaCheats::IsZeroDamage() const { return Flag(PrefsKeys::Ua::IsZeroDamage); }
bool UaCheats::IsNullTarget() const { return Flag(PrefsKeys::Ua::IsNullTarget); }
bool UaCheats::IsMovementShooting() const { return Flag(PrefsKeys::Ua::IsMovementShooting); }
bool UaCheats::IsDashEnabled() const { return Flag(PrefsKeys::Ua::IsDashEnabled); }

// The preference is written before the update is raised, so a listener that reads IsGodHealth() in
// response already gets the new value. The other setters keep the same order.
void UaCheats::SetIsGodHealth(bool value)
{
    SetFlag(PrefsKeys::Ua::IsGodHealth, value);
    RaiseUpdated();
}
void UaCheats::SetIsGodDamage(bool value)
{
    SetFlag(PrefsKeys::Ua::IsGodDamage, value);
    RaiseUpdated();
}
void UaCheats::SetIsZeroDamage(bool value)
{
    SetFlag(PrefsKeys::Ua::IsZeroDamage, value);
    RaiseUpdated();
}
void UaCheats::SetIsNullTarget(bool value)
{
    SetFlag(PrefsKeys::Ua::IsNullTarget, value);
    RaiseUpdated();
}
// This switch and the three values below live in members, not in the preferences, so unlike the
// switches above they do not survive a restart.
void UaCheats::SetIsChangeMovementSpeed(bool value)
{
    isChangeMovementSpeed_ = value;
    RaiseUpdated();
}
void UaCheats::SetIsChangeRotationSpeed(bool value)
{
    isChangeRotationSpeed_ = value;
    RaiseUpdated();
}
// The speed is stored and announced even while its switch is off; whoever applies it has to look
// at isChangeMovementSpeed_ as well.
void UaCheats::SetSpecialMovementSpeed(float value)
{
    specialMovementSpeed_ = value;
    RaiseUpdated();
}
void UaCheats::SetSpecialRotationSpeed(float value)
{
    specialRotationSpeed_ = value;
    RaiseUpdated();
}

// Tumblers backed by a preference start from the stored value, while the two speed switches start
// off. The callbacks capture a plain `this`, so the page object must stay alive as long as the
// host keeps these widgets.
void UaCheats::CreateWidgets(DevContent& host, int tabIndex)
{
    host.SetDefaultTabIndex(tabIndex);
    AddSeparator(host, "ЧИТЫ", tabIndex);
    AddTumbler(host, "Не получать урон", IsGodHealth(), [this](bool on) { SetIsGodHealth(on); }, tabIndex);
    AddTumbler(host, "Не наносить урона", IsZeroDamage(), [this](bool on) { SetIsZeroDamage(on); }, tabIndex);
    AddTumbler(host, "Убивать с одного выстрела", IsGodDamage(), [this](bool on) { SetIsGodDamage(on); }, tabIndex);
    AddTumbler(host, "Не стрелять", IsNullTarget(), [this](bool on) { SetIsNullTarget(on); }, tabIndex);
    AddButton(host, "", "Заполнить ману", [this] { FillUltimate(); }, tabIndex);
    // No character: every hero of the squad is restored.
    AddButton(host, "", "Восстановить здоровье", [] {
        // The events service is looked up at the click and not when the page is built, so the
        // button works even if the service became available later. Without it the click only logs.
        if (auto events = TryEvents()) events->CharacterEvents().HpRestore(nullptr);
    }, tabIndex);
    AddTumbler(host, "Изменить скорость бега", false, [this](bool on) { SetIsChangeMovementSpeed(on); }, tabIndex);
    // The slider merely shows StartMovementSpeed. Nothing reaches the member until the slider is
    // moved.
    DevContentExtension::AddFloatSlider(host, "Скорость бега", 0.0f, 40.0f, StartMovementSpeed,
                                        [this](float value) { SetSpecialMovementSpeed(value); }, tabIndex);
    AddTumbler(host, "Изменить скорость поворота", false, [this](bool on) { SetIsChangeRotationSpeed(on); }, tabIndex);
    DevContentExtension::AddFloatSlider(host, "Скорость поворота", 200.0f, 1400.0f, StartRotationSpeed,
                                        [this](float value) { SetSpecialRotationSpeed(value); }, tabIndex);
}

// ---------------------------------------------------------------- gameplay

std::string UaGameplay::ExtractMapName(const std::string& name)
{
    // Keeps what follows the last slash: for "Maps/Forest/Room_01" the slash is at 11 and
    // substr(12) gives "Room_01". A name without a slash comes back whole, and one that ends in a
    // slash gives an empty name.
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The list opens with an empty entry that stands for no choice, so the name at position i + 1
// belongs to the path at i. OnMapChosen relies on this shift by one.
std::vector<std::string> UaGameplay::GetMapNames(const std::vector<std::string>& mapsPaths)
{
    std::vector<std::string> names{std::string()};
    for (const std::string& path : mapsPaths) names.push_back(ExtractMapName(path));
    return names;
}

// The map and squad lists are filled once, from the data present at this moment; later changes of
// the data do not reach them.
void UaGameplay::CreateWidgets(DevContent& host, int tabIndex)
{
    host.SetDefaultTabIndex(tabIndex);
    AddSeparator(host, "ГЕЙМПЛЕЙ", tabIndex);
    AddButton(host, "", "Выиграть уровень", [this] {
        // The level is finished as won first and the gameplay tutorial is skipped after that. The
        // losing button below leaves the tutorial as it is.
        Services::ServicesHub::Instance().LevelService()->FinishLevel(true);
        SkipGameplayTutorial();
    }, tabIndex);
    AddButton(host, "", "Проиграть уровень", [] { Services::ServicesHub::Instance().LevelService()->FinishLevel(false); },
              tabIndex);
    AddButton(host, "", "Пропустить туториал", [this] { SkipTutorial(); }, tabIndex);

    auto& data = Data::DataHub::Instance();
    auto rooms = data.Rooms();
    // Kept in a member because OnMapChosen needs the full path later, while the list shows just
    // the short name. Without a rooms record the list holds only its empty entry.
    mapsPaths_ = rooms ? rooms->MapsPaths() : std::vector<std::string>{};
    mapNames_ = GetMapNames(mapsPaths_);
    mapsDropDown_ = MakeDropdown("Выбрать карту", mapNames_, 0);
    mapsDropDown_->onChange = [this](int, const std::string& name) { OnMapChosen(name); };
    host.AddWidget(mapsDropDown_, tabIndex);

    // The empty first entry is what the list shows when nothing is chosen, and what OnSquadChosen
    // returns it to.
    std::vector<std::string> squadIds{std::string()};
    if (auto squads = data.Squads())
        for (const auto& [id, card] : squads->GetCardsInfoAsDictionary()) squadIds.push_back(id);
    squadsDropDown_ = MakeDropdown("Спавн отряда", std::move(squadIds), 0);
    squadsDropDown_->onChange = [this](int, const std::string& id) { OnSquadChosen(id); };
    host.AddWidget(squadsDropDown_, tabIndex);

    AddButton(host, "", "Спавн волны врагов", [this] { SpawnWave(); }, tabIndex);
    AddTumbler(host, "Отключить механику маны", false, [this](bool on) { SetIsManaDisabled(on); }, tabIndex);
    // On hides the joystick.
    AddTumbler(host, "Отключить джойстик", false, [this](bool on) { ToggleJoystick(!on); }, tabIndex);

    if (auto events = TryEvents()) {
        // The result of Subscribe is not kept, so the handler can outlive the page. It therefore
        // holds a weak pointer to the page's own address: once self_ is gone the lock fails and
        // the room change is ignored.
        const std::weak_ptr<UaGameplay*> self = self_;
        events->LevelEvents().RoomChanged()->Subscribe([self](Level::LevelController*) {
            if (auto alive = self.lock()) (*alive)->OnRoomChanged();
        });
    }
}

// Translates the chosen short name back into a path. With paths "a/One", "b/Two", "c/One" the
// names are "", "One", "Two", "One": "Two" is found at 2, less 1 for the empty entry gives path 1,
// "b/Two". Choosing either "One" finds position 1 and so "a/One".
void UaGameplay::OnMapChosen(const std::string& name)
{
    if (name.empty()) return;
    // Maps that end in the same name: the first of them.
    const auto at = std::find(mapNames_.begin(), mapNames_.end(), name);
    const auto index = at - mapNames_.begin() - 1;
    if (at == mapNames_.end() || index < 0 || index >= static_cast<std::ptrdiff_t>(mapsPaths_.size())) return;
    ChangeMap(mapsPaths_[static_cast<std::size_t>(index)]);
}

void UaGameplay::OnSquadChosen(const std::string& id)
{
    // The empty entry means no choice, so selecting it by hand spawns nothing.
    if (id.empty()) return;
    AddSquad(id);
    // Back on the empty entry, so that the same squad can be chosen again.
    if (squadsDropDown_) ResetQuietly(*squadsDropDown_);
}

// The map list is reset here and not in OnMapChosen: a chosen map stays visible until a room
// change arrives, whichever way that change came about.
void UaGameplay::OnRoomChanged()
{
    if (mapsDropDown_) ResetQuietly(*mapsDropDown_);
}

// ---------------------------------------------------------------- debug

UaDebug::UaDebug(std::shared_ptr<Services::IPrefsService> prefsService) : prefs_(std::move(prefsService))
{
    // Building the debug tab switches the health bars off, whatever was stored.
    prefs_->SetBool(PrefsKeys::Ua::AreHealthBarsEnabled, false);
}

// Effects count as on until a value is stored, the opposite of the health bars' default. Changing
// them raises no update, so a reader sees the new value only when it asks again.
bool UaDebug::AreEffectsEnabled() const { return prefs_->GetBool(PrefsKeys::Ua::AreEffectsEnabled, true); }
void UaDebug::SetAreEffectsEnabled(bool value) { prefs_->SetBool(PrefsKeys::Ua::AreEffectsEnabled, value); }

bool UaDebug::AreHealthBarsEnabled() const { return prefs_->GetBool(PrefsKeys::Ua::AreHealthBarsEnabled, false); }
// Stored before the signal, so listeners that call AreHealthBarsEnabled() from their handler read
// the new value.
void UaDebug::SetAreHealthBarsEnabled(bool value)
{
    prefs_->SetBool(PrefsKeys::Ua::AreHealthBarsEnabled, value);
    updated_.Invoke(this);
}

UaDebug::~UaDebug()
{
    // The completion of a refresh still running finds no tab.
    refreshed_.reset();
}

// Null while the overlay is switched off, and also when its prefab was missing, so callers have to
// check.
Engine::GameObject* UaDebug::Counters() const { return counters_.Get(); }
Engine::GameObject* UaDebug::FpsObject() const { return fpsObject_.Get(); }

namespace {

// The names of the pierce-rotation values in numeric order.
const std::vector<std::string>& PierceRotationNames()
{
    static const std::vector<std::string> names{"None", "ToCenter", "RandomInCurrentRotation", "RandomInStartRotation"};
    return names;
}

// Loads the prefab and returns a new instance of it, which the caller must keep and destroy. A
// missing prefab is logged and gives null; both callers accept that and simply show nothing.
Engine::GameObject* MakeOverlay(const char* path)
{
    Engine::GameObject* overlay = Engine::Resources::LoadPrefab(path);
    if (!overlay) {
        Corvel::CustomDebug::LogError(std::string("[UaDebug] The overlay '") + path + "' is missing from the resources");
        return nullptr;
    }
    return Engine::Instantiate(overlay);
}

} // namespace

void UaDebug::CreateWidgets(DevContent& host, int tabIndex)
{
    host.SetDefaultTabIndex(tabIndex);
    AddSeparator(host, "ДЕБАГ", tabIndex);
    // Off after every build, whatever the preference held (the constructor wrote it too).
    prefs_->SetBool(PrefsKeys::Ua::AreHealthBarsEnabled, false);

    // Starts at full speed. Time stands still while the menu is open, and MenuFreeze reads this
    // page's TimeScale() when it closes.
    DevContentExtension::AddFloatSlider(host, "Скорость игры", 0.0f, 1.0f, 1.0f,
                                        [this](float value) { SetTimeScale(value); }, tabIndex);
    AddTumbler(host, "Эффекты в игре", AreEffectsEnabled(), [this](bool on) { SetAreEffectsEnabled(on); }, tabIndex);
    AddTumbler(host, "HP mobs", AreHealthBarsEnabled(), [this](bool on) { SetAreHealthBarsEnabled(on); }, tabIndex);
    AddTumbler(host, "State mobs", false, [this](bool on) { SetAreStatsInfoEnabled(on); }, tabIndex);
    AddTumbler(host, "Character counters", false, [this](bool on) { ShowCounters(on); }, tabIndex);
    AddTumbler(host, "Group target point", false, [this](bool on) { ShowGroupTarget(on); }, tabIndex);
    AddTumbler(host, "Показать фпс", false, [this](bool on) { ShowFps(on); }, tabIndex);
    // The start state comes from the static preference store that SetOutline writes, not from
    // prefs_. Building the tumbler only shows the stored choice; the camera's effect is not
    // touched until the tumbler is used.
    AddTumbler(host, "Обводка персонажей", Corvel::CustomPlayerPrefs::GetBool(PrefsKeys::Ua::IsOutlineTurned, false),
               [this](bool on) { SetOutline(on); }, tabIndex);

    if (auto bullets = Data::DataHub::Instance().Bullets()) pierceRotationType_ = bullets->pierceRotationType;
    const auto& names = PierceRotationNames();
    // The list index doubles as the enum value. With four names the index is held to 0..3, so a
    // stored value of 7 would show the last entry while pierceRotationType_ itself stays 7 until a
    // choice is made.
    const int start = std::clamp(static_cast<int>(pierceRotationType_), 0, static_cast<int>(names.size()) - 1);
    auto pierce = MakeDropdown("угол втыкания стрел", names, start);
    pierce->onChange = [this](int index, const std::string&) {
        // The cast is valid only while PierceRotationNames lists the names in the enum's numeric
        // order; a new enum value needs its name at the matching position.
        SetPierceRotationType(static_cast<Data::BulletPierceRotationType>(index));
    };
    host.AddWidget(pierce, tabIndex);

    // An empty line for now: RefreshSpreadsheet writes its progress and result here. It is kept as
    // a member so that the button below can reach it.
    status_ = std::make_shared<SeparatorModel>();
    host.AddWidget(status_, tabIndex);
    AddButton(host, "", "Update values", [this] { RefreshSpreadsheet(); }, tabIndex);
    // Not caught here: the click's guard logs it and the crash reporter keeps it.
    AddButton(host, "Send exception to crashlytics ", "Send Exception",
              [] { throw std::runtime_error(TestExceptionMessage); }, tabIndex);
}

// Switching on twice keeps the one overlay. If the prefab was missing the handle stays empty, so
// the next switch on tries again.
void UaDebug::ShowCounters(bool on)
{
    if (on) {
        if (!counters_.Get()) counters_ = Engine::Handle<Engine::GameObject>(MakeOverlay(Level::AssetPaths::Ua::CountersDisplay));
        return;
    }
    if (Engine::GameObject* shown = counters_.Get()) Engine::Destroy(shown);
    // The handle is emptied right away, so switching on again makes a new overlay and does not
    // depend on when Destroy takes effect.
    counters_.Reset();
}

void UaDebug::ShowFps(bool on)
{
    if (on) {
        if (fpsObject_.Get()) return;
        Engine::GameObject* made = MakeOverlay(Level::AssetPaths::Ua::FpsDisplay);
        fpsObject_ = Engine::Handle<Engine::GameObject>(made);
        // This overlay's components get their dependencies from the project container, which the
        // counters overlay does not need. A null result from a missing prefab is skipped.
        if (made) Engine::ProjectContext::Instance().Container().InjectGameObject(made);
        return;
    }
    if (Engine::GameObject* shown = fpsObject_.Get()) Engine::Destroy(shown);
    fpsObject_.Reset();
}

void UaDebug::SetOutline(bool on)
{
    // The choice is stored before the camera is looked for, so it is kept even when the current
    // scene has none and the method returns early.
    Corvel::CustomPlayerPrefs::SetBool(PrefsKeys::Ua::IsOutlineTurned, on);
    // Looked up on each call, since the camera belongs to the scene and a kept pointer would not
    // follow a scene change.
    auto* refs = Engine::FindObjectOfType<Flow::GameSceneRefs>();
    Engine::Camera* camera = refs ? refs->gameCamera.Get() : nullptr;
    Engine::OutlineEffect* outline =
        camera ? camera->GetGameObject()->GetComponentInChildren<Engine::OutlineEffect>(true) : nullptr;
    if (!outline) {
        Corvel::CustomDebug::LogWarning(camera ? "[UaDebug] The game camera has no outline effect: nothing is switched"
                                               : "[UaDebug] There is no game camera: the outline is not switched");
        return;
    }
    outline->SetEnabled(on);
}

// Starts a refresh and shows its course on the status line: no service ends it with a message,
// otherwise "pending..." stays until the completion reports heroes and enemies. Clicking again
// during a refresh is allowed; both completions write to the same line and the later one stays.
void UaDebug::RefreshSpreadsheet()
{
    auto spreadsheet = Modules::General::Services::GetService<Content::IGoogleSpreadsheetService>();
    if (!spreadsheet) {
        if (status_) status_->SetLabel("sorry, service not init");
        return;
    }
    // Written before RefreshData is called, so a refresh that answers at once is not covered by
    // "pending..." afterwards.
    if (status_) status_->SetLabel("pending...");
    // Made at the first refresh and reused by later ones. The page holds the only lasting owner,
    // which is how its destructor can switch off the completions still to come.
    if (!refreshed_) {
        const std::weak_ptr<SeparatorModel> status = status_;
        refreshed_ = std::make_shared<std::function<void(bool, bool)>>([status](bool heroes, bool enemies) {
            if (auto line = status.lock())
                line->SetLabel(std::string("update heroes: ") + (heroes ? "True" : "False") +
                               "; enemies: " + (enemies ? "True" : "False"));
        });
    }
    // The service is given a weak pointer, not `this` or the shared one, so a long refresh neither
    // keeps the handler alive nor calls into a destroyed page.
    const std::weak_ptr<std::function<void(bool, bool)>> done = refreshed_;
    spreadsheet->RefreshData([done](bool heroes, bool enemies) {
        if (auto call = done.lock()) (*call)(heroes, enemies);
    });
}

// ---------------------------------------------------------------- player data

std::vector<std::string> UaData::CardList()
{
    // Squad ids come first, then spell ids, each id once: squads "a", "b" and spells "b", "c" give
    // "", "a", "b", "c". An empty id in the data is dropped too, because the list already begins
    // with one.
    std::vector<std::string> cards{std::string()};
    const auto add = [&cards](const std::string& id) {
        if (std::find(cards.begin(), cards.end(), id) == cards.end()) cards.push_back(id);
    };
    auto& data = Data::DataHub::Instance();
    if (auto squads = data.Squads())
        for (const auto& [id, card] : squads->GetCardsInfoAsDictionary()) add(id);
    if (auto spells = data.Spell())
        for (const auto& [id, spell] : spells->GetCardsInfoAsDictionary()) add(id);
    return cards;
}

void UaData::CreateWidgets(DevContent& host, int tabIndex)
{
    host.SetDefaultTabIndex(tabIndex);
    AddSeparator(host, "ДАННЫЕ ИГРОКА", tabIndex);
    AddButton(host, "", "Reset player profile", [this] { Reset(); }, tabIndex);
    AddButton(host, "", "Add 100 coins", [this] { AddCoins(100); }, tabIndex);
    AddButton(host, "", "Add 999 999 coins", [this] { AddCoins(999999); }, tabIndex);
    AddButton(host, "", "Skip chest timer", [this] { SkipChestTimer(); }, tabIndex);

    // Collected once and copied into both card lists below.
    const std::vector<std::string> cards = CardList();
    // Both lists go back to their empty entry after a choice, so a card can be given twice.
    const auto addCardList = [&](const std::string& label, std::function<void(const std::string&)> publish) {
        auto list = MakeDropdown(label, cards, 0);
        // The callback is stored inside this very model, so a shared pointer here would make the
        // model own itself and never be freed.
        const std::weak_ptr<DropdownModel> weak = list;
        list->onChange = [weak, publish = std::move(publish)](int, const std::string& id) {
            // The empty entry stands for no card; without this test, selecting it would hand out a
            // card with an empty id.
            if (id.empty()) return;
            publish(id);
            if (auto self = weak.lock()) ResetQuietly(*self);
        };
        host.AddWidget(list, tabIndex);
    };
    addCardList("Добавить 10 осколков", [this](const std::string& id) { AddShards(id); });
    addCardList("Добавить карту отряда", [this](const std::string& id) { AddCard(id); });

    std::vector<std::string> chests{"None"};
    if (auto data = Data::DataHub::Instance().Chests())
        for (const std::string& id : data->Ids()) chests.push_back(id);
    // Unlike the card lists, this one is not reset after a choice. To add the same chest twice,
    // select another entry such as "None" in between.
    auto chestList = MakeDropdown("Добавить сундук", std::move(chests), 0);
    chestList->onChange = [this](int, const std::string& id) {
        if (!id.empty() && id != "None") AddChest(id);
    };
    host.AddWidget(chestList, tabIndex);
}

// ---------------------------------------------------------------- camera

namespace {

// The camera data's default preset; none when the record or the preset is missing.
std::optional<Data::Game::CameraData::CameraPreset> DefaultPreset()
{
    Data::Game::CameraData::CameraPreset preset;
    auto camera = Data::DataHub::Instance().CameraData();
    if (camera && camera->presets.TryGetValue(camera->defaultPreset, preset)) return preset;
    return std::nullopt;
}

} // namespace

// Distance, angle and field of view start from the default preset, or from a default-constructed
// one if there is none. They are made here and not with the widgets, so they exist even when the
// menu has no host and CreateWidgets is never called.
UaCamera::UaCamera()
{
    const auto preset = DefaultPreset().value_or(Data::Game::CameraData::CameraPreset{});
    distance_ = MakeFloat(preset.distance);
    angle_ = MakeFloat(preset.angle);
    fov_ = MakeFloat(preset.fov);
}

// The subscription's handler captures `this` and has to end with the page. It is null when
// CreateWidgets never ran.
UaCamera::~UaCamera()
{
    if (backColorSubscription_) backColorSubscription_->Dispose();
}

void UaCamera::CreateWidgets(DevContent& host, int tabIndex)
{
    host.SetDefaultTabIndex(tabIndex);
    AddSeparator(host, "КАМЕРА", tabIndex);

    // The preset names in the map's order, starting on the default preset. Without a
    // default among them the list is empty and no preset is ever applied.
    auto camera = Data::DataHub::Instance().CameraData();
    std::vector<std::string> presetNames;
    std::vector<Data::Game::CameraData::CameraPreset> presets;
    int start = 0;
    if (camera && camera->presets.ContainsKey(camera->defaultPreset)) {
        // Names and presets are taken from the same map and must stay in the same order, because
        // the list's index is used for both.
        presetNames = camera->presets.Keys();
        presets = camera->presets.Values();
        // The start entry is found by comparing the addresses of the stored presets, not their
        // numbers, so another preset with equal values is not mistaken for the default.
        const auto* byDefault = camera->presets.Find(camera->defaultPreset);
        for (std::size_t i = 0; i < presetNames.size(); ++i)
            if (camera->presets.Find(presetNames[i]) == byDefault) start = static_cast<int>(i);
    }
    // (The in-game camera reports the missing default once; the list says nothing more.)
    auto presetList = MakeDropdown("Пресет", std::move(presetNames), start);
    // The callback works on its own copy of the presets and sets the three sliders, not the values
    // behind them, so what is shown and what is used move together. The index test also covers the
    // empty list. Rotation and offsets are not part of this and keep their values.
    presetList->onChange = [this, presets](int index, const std::string&) {
        if (index < 0 || index >= static_cast<int>(presets.size())) return;
        const auto& preset = presets[static_cast<std::size_t>(index)];
        if (distanceSlider_) distanceSlider_->SetValue(preset.distance);
        if (angleSlider_) angleSlider_->SetValue(preset.angle);
        if (fovSlider_) fovSlider_->SetValue(preset.fov);
    };
    host.AddWidget(presetList, tabIndex);

    // Each callback holds its own copy of the value's pointer and does not need the page itself.
    const auto bind = [](const FloatValue& value) { return [value](float v) { value->SetValue(v); }; };
    distanceSlider_ = DevContentExtension::AddFloatSlider(host, "Расстояние", 5.0f, 200.0f, distance_->Value(), bind(distance_), tabIndex);
    angleSlider_ = DevContentExtension::AddFloatSlider(host, "Наклон", 0.0f, 90.0f, angle_->Value(), bind(angle_), tabIndex);
    fovSlider_ = DevContentExtension::AddFloatSlider(host, "FOV", 1.4f, 150.0f, fov_->Value(), bind(fov_), tabIndex);
    DevContentExtension::AddFloatSlider(host, "Поворот", -180.0f, 180.0f, 0.0f, bind(rotation_), tabIndex);
    DevContentExtension::AddFloatSlider(host, "Смещение X", -50.0f, 50.0f, 0.0f, bind(offsetX_), tabIndex);
    DevContentExtension::AddFloatSlider(host, "Смещение Y", -50.0f, 50.0f, 0.0f, bind(offsetY_), tabIndex);
    DevContentExtension::AddFloatSlider(host, "Смещение Z", -50.0f, 50.0f, 0.0f, bind(offsetZ_), tabIndex);
    AddTumbler(host, "Задать цвет фона", false, [this](bool on) {
        // The switch is set before PaintSky, which reads it to decide between the chosen colour
        // and the theme's colours.
        backColorEnabled_->SetValue(on);
        PaintSky();
    }, tabIndex);
    auto color = std::make_shared<ColorModel>();
    color->SetLabel("Цвет фона");
    color->SetValue(Engine::Color::black);
    // Only stores the colour. The subscription at the end of this method does the painting, and
    // only while the tumbler is on, so a colour can be picked in advance.
    color->onChange = [this](const Engine::Color& value) { backColor_->SetValue(value); };
    host.AddWidget(color, tabIndex);

    // The opacity callback is kept by a slider, so it goes through a handle and checks both menu
    // and panel at each call. It changes the alpha alone and leaves the panel's colour as it is.
    const Engine::Handle<DevContent> menu(&host);
    const auto setOpacity = [menu](float alpha) {
        DevContent* alive = menu.Get();
        if (Engine::Image* panel = alive ? alive->menuObject.Get() : nullptr) panel->color.a = alpha;
    };
    DevContentExtension::AddFloatSlider(host, "Прозрачность панели", 0.0f, 1.0f, PanelOpacity, setOpacity, tabIndex);
    // Adding the slider does not send its start value, so the opacity is applied once by hand;
    // otherwise the panel would keep its own alpha until the slider was moved.
    setOpacity(PanelOpacity);

    backColorSubscription_ = backColor_->Subscribe([this](const Engine::Color&) {
        if (backColorEnabled_->Value()) PaintSky();
    });
}

// Writes straight into the skybox material in use: with the switch on, all three sky colours
// become the chosen one; with it off, the theme's colours are written back. Without a skybox it
// does nothing.
void UaCamera::PaintSky()
{
    const std::shared_ptr<Engine::Material>& sky = Engine::RenderSettings::skybox;
    if (!sky) return;
    static const char* const properties[] = {"_Color1", "_Color2", "_Color3"};
    if (backColorEnabled_->Value()) {
        for (const char* property : properties) sky->SetColor(property, backColor_->Value());
        return;
    }
    auto themes = Data::DataHub::Instance().Themes();
    // Gives the reference below something to bind to when there is no themes record; that case
    // then runs as a theme with 0 colours.
    const std::vector<Engine::Color> none;
    const std::vector<Engine::Color>& colors = themes ? themes->SkyColorForUa() : none;
    for (std::size_t i = 0; i < 3; ++i)
        if (i < colors.size()) sky->SetColor(properties[i], colors[i]);
    // Reported once per page object, so toggling the tumbler repeatedly does not fill the log.
    if (colors.size() < 3 && !warnedShortSky_) {
        warnedShortSky_ = true;
        Corvel::CustomDebug::LogWarning("[UaCamera] The themes data has " + std::to_string(colors.size()) +
                                        " sky colours of 3: the others keep the sky's own");
    }
}

// ---------------------------------------------------------------- service

UaService::UaService(std::shared_ptr<Services::IPrefsService> prefsService)
    : cheats_(prefsService), gameplay_(), debug_(prefsService), data_(), camera_()
{
    // Connected before the pages are built: the host may announce its state meanwhile.
    const std::weak_ptr<MenuFreeze> freeze = freeze_;
    // A plain pointer to a member of this service. The handler follows it only after the weak
    // freeze pointer could be locked, so it must not be used ahead of that check.
    const Ua::UaDebug* debug = &debug_;
    DevContent::OnActiveStateChanged().Connect([freeze, debug](bool open) {
        if (auto alive = freeze.lock()) alive->OnMenuStateChanged(open, *debug);
    });
    DevContent* host = DevContent::Instance();
    Modules::UaMenu::TabsWidget* tabs = host ? host->Tabs() : nullptr;
    // Without a host or its tabs no page is built, yet the service stays usable: the page objects
    // exist and still answer for their values.
    if (!tabs) return;
    using Modules::UaMenu::TabIcon;
    // The array's order is the order of the tabs. Its pointers refer to members of this service,
    // and the tab is added first so that CreateWidgets receives its index.
    const std::pair<IWidgetsCreator*, TabIcon> pages[] = {{&cheats_, TabIcon::Dice},
                                                          {&gameplay_, TabIcon::Home},
                                                          {&debug_, TabIcon::Wrench},
                                                          {&data_, TabIcon::Gear},
                                                          {&camera_, TabIcon::Image}};
    for (const auto& [tab, icon] : pages) tab->CreateWidgets(*host, tabs->AddTab(icon));
}

// Called with true on opening and false on closing. Opened at scale 1, the game goes to 0; if the
// debug page's TimeScale() is 0.5 by the time of closing, 0.5 is applied and not the saved 1. The
// saved scale is only compared with 0.
void UaService::MenuFreeze::OnMenuStateChanged(bool open, const Ua::UaDebug& debug)
{
    if (open) {
        // Must be read before the next line sets the scale to 0, or closing would take the game
        // for one that was already stopped.
        timeScaleAtOpen = Engine::Time::TimeScale();
        Engine::Time::SetTimeScale(0.0f);
        pausedTweens.clear();
        // Kept as weak pointers, so the list does not prolong a tween's life. Only tweens returned
        // by this call are played again, which leaves alone those paused by something else.
        for (const Engine::TweenPtr& tween : Engine::Tweens::PausePlaying()) pausedTweens.push_back(tween);
        return;
    }
    // A game that was stopped when the menu opened (its pause popup, say) stays stopped.
    if (timeScaleAtOpen != 0.0f) Engine::Time::SetTimeScale(debug.TimeScale());
    // A tween may have been released or ended while the menu was open, so it is played only if it
    // can still be locked and is active.
    for (const auto& weak : pausedTweens)
        if (Engine::TweenPtr tween = weak.lock(); tween && tween->IsActive()) tween->Play();
    pausedTweens.clear();
}

} // namespace Brimrock::Ua

// Registers the interface and the class that implements it. The type list given to Ctor has to
// follow the constructor's parameters: if those change, this line must change with them.
BRIM_INTERFACE(Brimrock::Ua::IUaService, "Brimrock.Ua")
BRIM_TYPE(Brimrock::Ua::UaService, "Brimrock.Ua",
          .Implements<Brimrock::Ua::IUaService>().Ctor<std::shared_ptr<Brimrock::Services::IPrefsService>>())
