// Floating in-level messages. Its members arrive with the level code.
#pragma once

namespace Brimrock::Level {

class IMessageService {
public:
    virtual ~IMessageService() = default;
};

} // namespace Brimrock::Level
