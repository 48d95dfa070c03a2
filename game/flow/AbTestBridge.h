// Plugs the platform bridge into the A/B module, which cannot reach it by itself: the
// manifest GET over the HTTP client (entity tag, one resend of an answer of 400 or more
// after 1000 ms), the reachability handler and the build's store target.
#pragma once

namespace Brimrock::Flow {

struct AbTestBridge {
    static void Install();
};

} // namespace Brimrock::Flow
