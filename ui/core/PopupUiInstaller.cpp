/*
 * Checks the popup canvas and the confirm template, then binds the popup controller and the window
 * factory. The checks come before both bindings, so a setup that is refused leaves neither of them
 * in the container. The template's own MissingParts supplies the wording of the last check.
 */
#include "ui/core/PopupUiInstaller.h"

#include "engine/content/Serialization.h"
#include "engine/di/DiContainer.h"
#include "engine/di/DiException.h"
#include "engine/log/Debug.h"
#include "ui/core/PopupWindowController.h"

namespace Pellik {

void PopupUiInstaller::InstallBindings()
{
    Engine::Debug::Log("[ModalUiInstaller] InstallBindings");
    BindCanvas(CanvasPopupUi.Get());
}

void PopupUiInstaller::BindCanvas(Engine::Canvas* canvas)
{
    if (!canvas) throw Engine::DiException("PopupUiInstaller: no CanvasPopupUi is set");
    ::Pellik::UiViewPopupsConfirm* confirmTemplate = UiViewPopupsConfirm.Get();
    if (!confirmTemplate) throw Engine::DiException("PopupUiInstaller: no UiViewPopupsConfirm template is set");
    if (std::string missing = confirmTemplate->MissingParts(); !missing.empty())
        throw Engine::DiException("PopupUiInstaller: the confirm template '" + confirmTemplate->Name() + "' has " + missing);
    // NonLazy matters because the controller's constructor switches the canvas off; made on first
    // use, it would leave the canvas as the scene has it until then. The canvas is handed over as
    // an explicit constructor argument.
    Container().BindInterfacesAndSelfTo<PopupWindowController>().AsSingle().NonLazy().WithArguments(canvas);
    // The leading `::` is needed: inside this class the plain name means the template field, not
    // the type.
    Container()
        .BindFactory<::Pellik::UiViewPopupsConfirm, ::Pellik::UiViewPopupsConfirm::Factory>()
        .FromComponentInNewPrefab(confirmTemplate);
}

} // namespace Pellik

namespace Pellik {

// Extends the base view's phrase and stays empty when all parts are there, which BindCanvas reads
// as "complete". With only TextOk and ButtonCancel absent it gives "no TextOk, no ButtonCancel".
std::string UiViewPopupsConfirm::MissingParts() const
{
    std::string missing = UiViewCanvasGroup::MissingParts();
    auto note = [&missing](bool present, const char* field) {
        if (!present) missing += (missing.empty() ? "no " : ", no ") + std::string(field);
    };
    note(TextCaption.IsAlive(), "TextCaption");
    note(TextDescription.IsAlive(), "TextDescription");
    note(TextOk.IsAlive(), "TextOk");
    note(TextCancel.IsAlive(), "TextCancel");
    note(ButtonOk.IsAlive(), "ButtonOk");
    note(ButtonCancel.IsAlive(), "ButtonCancel");
    return missing;
}

} // namespace Pellik

BRIM_COMPONENT(Pellik::UiViewPopupsConfirm, "Pellik", .Base<Pellik::UiViewCanvasGroup>())
BRIM_TYPE(Pellik::UiViewPopupsConfirm::Factory, "Pellik", .NestedIn<Pellik::UiViewPopupsConfirm>())
BRIM_COMPONENT(Pellik::PopupUiInstaller, "Pellik")
