// What the message service uses of a floating world-space message. The interface's
// IngameMessage implements it; the templates are scene objects of the object pool.
#pragma once

#include <string>

namespace Engine {
class Text;
class Transform;
} // namespace Engine

namespace Brimrock::Level {

class IIngameMessage {
public:
    virtual ~IIngameMessage() = default;

    // Restores the look the message had when it was made, writes the text and from then
    // on faces the way lookingTarget faces.
    virtual void Initialize(const std::string& text, Engine::Transform* lookingTarget) = 0;
    // The label the service fades; null when the message has none.
    virtual Engine::Text* Label() const = 0;
};

} // namespace Brimrock::Level
