// The hint layer as the flow's services use it: a short toast message over the screens.
// The interface's hint presenter implements it; a scene that binds the hint layer gives
// it to the services through the container.
#pragma once

#include <string>

namespace Brimrock::Flow {

class IHintPresenter {
public:
    virtual ~IHintPresenter() = default;

    // Shows the caption for the hint duration, in place of a hint still showing.
    virtual void ShowSimpleHint(const std::string& caption) = 0;
};

} // namespace Brimrock::Flow
