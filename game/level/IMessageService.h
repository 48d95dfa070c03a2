// Floating in-level messages. The interface has no members: it is the key under which the
// services hub holds the message service, which shows the messages asked for through
// MessageEvents.AskForMessage once it has been built.
#pragma once

namespace Brimrock::Level {

class IMessageService {
public:
    virtual ~IMessageService() = default;
};

} // namespace Brimrock::Level
