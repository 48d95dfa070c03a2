// CopyFields for copies made in the middle of a fight: the listed fields' addresses are
// kept in a fixed array on the stack rather than a list on the heap. A type listing more
// fields than the array holds is copied by CopyFields.
#pragma once

#include "engine/core/Reflect.h"

#include <array>
#include <cstddef>
#include <type_traits>

namespace Engine {

namespace detail {

struct FixedFieldAddresses {
    std::array<const void*, 32> at{};
    std::size_t count = 0;
    template <class F>
    void operator()(const char*, F& field)
    {
        if (count < at.size()) at[count] = &field;
        ++count;
    }
};

struct FixedFieldAssigner {
    const FixedFieldAddresses* from;
    std::size_t next = 0;
    template <class F>
    void operator()(const char*, F& field)
    {
        if constexpr (std::is_copy_assignable_v<F>) field = *static_cast<const F*>(from->at[next]);
        ++next;
    }
};

} // namespace detail

// Copies every listed field of `from` into `to` (same complete type), in list order.
template <class T>
void CopyFieldsNoHeap(const T& from, T& to)
{
    detail::FixedFieldAddresses addresses;
    const_cast<T&>(from).VisitFields(addresses);
    if (addresses.count > addresses.at.size()) {
        CopyFields(from, to);
        return;
    }
    detail::FixedFieldAssigner assign{&addresses};
    to.VisitFields(assign);
}

} // namespace Engine
