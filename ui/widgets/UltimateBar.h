// The mana bar of the in-run screen (template "Prefabs/Common/Common_UltimateBar").
//
// Least version: a component of that name whose Initialize does nothing (as the full
// one's does); the fill and its full-charge effect arrive with the in-run screen work.
#pragma once

#include "engine/core/Component.h"

namespace Brimrock::Ui {

class UltimateBar : public Engine::MonoBehaviour {
public:
    void Initialize() {}
};

} // namespace Brimrock::Ui
