#include "tests/modules/analytics/AnalyticsFixture.h"

using namespace AnalyticsTest;

BRIM_TYPE(FirstBackEnd, "AnalyticsTest", .Implements<Modules::General::IAnalyticsService>())
BRIM_TYPE(SecondBackEnd, "AnalyticsTest", .Implements<Modules::General::IAnalyticsService>())
BRIM_TYPE(ThirdBackEnd, "AnalyticsTest", .Implements<Modules::General::IAnalyticsService>())
BRIM_TYPE(StandInDispatcher, "AnalyticsTest", .Implements<Modules::General::IAnalyticsProcessor>())
