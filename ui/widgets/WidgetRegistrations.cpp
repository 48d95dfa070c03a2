// Registrations of the header-only widgets, so templates can name them.
#include "engine/content/Serialization.h"
#include "ui/widgets/UltimateBar.h"

using Brimrock::Ui::UltimateBar;
BRIM_COMPONENT(UltimateBar, "Brimrock.Ui")
