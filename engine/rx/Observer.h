// The receiving side of a stream: values, then at most one end (an error or completion).
#pragma once

#include <exception>

namespace Engine {

template <class T>
class IObserver {
public:
    virtual ~IObserver() = default;
    virtual void OnNext(const T& value) = 0;
    virtual void OnError(std::exception_ptr error) = 0;
    virtual void OnCompleted() = 0;
};

} // namespace Engine
