// Labels that cover each other on screen: two shown texts of one canvas whose drawn text
// boxes (wrapped and placed by alignment, at the engine's layout estimate of half the font
// size per character) overlap, with nothing opaque drawn between them over the overlap.
#pragma once

#include "engine/ui/UiSnapshot.h"

#include <string>
#include <vector>

namespace BrimTest {

// One line per overlapping pair of screen-overlay labels:
// "<canvas>: '<text a>' (<name a> <box>) and '<text b>' (<name b> <box>)".
std::vector<std::string> OverlappingLabels();
// The same over items already collected (tests that build their own frame).
std::vector<std::string> OverlappingLabels(const std::vector<Engine::UiDrawItem>& items);

} // namespace BrimTest
