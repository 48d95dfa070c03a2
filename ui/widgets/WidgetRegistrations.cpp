// Registrations of the header-only widgets, so templates can name them.
#include "engine/content/Serialization.h"
#include "ui/widgets/BulletBar.h"

using Brimrock::Ui::BulletBar;
BRIM_COMPONENT(BulletBar, "Brimrock.Ui")
