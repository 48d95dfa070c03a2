// The events that announce a change of the sound, music or vibration switch on the
// framework's event bus. Every settings screen dispatches them with the new value; they
// are there for any module that must follow the switches.
#pragma once

#include "framework/events/EventAggregator.h"

namespace Modules::Quillon {

struct MusicValueChanged : Corvel::Ioc::IEvent {
    bool isOn = false;
};

struct SoundValueChanged : Corvel::Ioc::IEvent {
    bool isOn = false;
};

struct VibrationValueChanged : Corvel::Ioc::IEvent {
    bool isOn = false;
};

} // namespace Modules::Quillon
