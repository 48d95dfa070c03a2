// Rect: text form.
#include "engine/math/Rect.h"

#include <cstdio>

namespace Engine {

// Formats corner and size with two decimals into a stack buffer; snprintf bounds the write, so
// overlong text is cut.
std::string Rect::ToString() const
{
    char buffer[192];
    std::snprintf(buffer, sizeof buffer, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", static_cast<double>(x),
                  static_cast<double>(y), static_cast<double>(width), static_cast<double>(height));
    return buffer;
}

} // namespace Engine
