/*
 * Registers the three switch events with the type registry, each as an implementation of the event
 * bus's IEvent interface.
 */
#include "meta/kit/SettingsEvents.h"

#include "engine/types/TypeRegistry.h"

BRIM_TYPE(Modules::Quillon::MusicValueChanged, "Modules.Quillon", .Implements<Corvel::Ioc::IEvent>())
BRIM_TYPE(Modules::Quillon::SoundValueChanged, "Modules.Quillon", .Implements<Corvel::Ioc::IEvent>())
BRIM_TYPE(Modules::Quillon::VibrationValueChanged, "Modules.Quillon", .Implements<Corvel::Ioc::IEvent>())
