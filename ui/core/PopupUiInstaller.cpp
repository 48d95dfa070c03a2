#include "ui/core/PopupUiInstaller.h"

#include "engine/content/Serialization.h"
#include "engine/di/DiContainer.h"
#include "engine/di/DiException.h"
#include "engine/log/Debug.h"

namespace Pellik {

void PopupUiInstaller::InstallBindings()
{
    Engine::Debug::Log("[ModalUiInstaller] InstallBindings");
    BindCanvas(CanvasPopupUi.Get());
}

void PopupUiInstaller::BindCanvas(Engine::Canvas* /*canvas*/)
{
    ::Pellik::UiViewPopupsConfirm* confirmTemplate = UiViewPopupsConfirm.Get();
    if (!confirmTemplate) throw Engine::DiException("PopupUiInstaller: no UiViewPopupsConfirm template is set");
    if (std::string missing = confirmTemplate->MissingParts(); !missing.empty())
        throw Engine::DiException("PopupUiInstaller: the confirm template '" + confirmTemplate->Name() + "' has " + missing);
    Container()
        .BindFactory<::Pellik::UiViewPopupsConfirm, ::Pellik::UiViewPopupsConfirm::Factory>()
        .FromComponentInNewPrefab(confirmTemplate);
}

} // namespace Pellik

BRIM_COMPONENT(Pellik::UiViewPopupsConfirm, "Pellik", .Base<Pellik::UiViewCanvasGroup>())
BRIM_TYPE(Pellik::UiViewPopupsConfirm::Factory, "Pellik", .NestedIn<Pellik::UiViewPopupsConfirm>())
BRIM_COMPONENT(Pellik::PopupUiInstaller, "Pellik")
