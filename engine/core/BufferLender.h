// Temporary buffers for the per-frame paths: a buffer is lent for the length of a scope
// and taken back emptied but with its capacity, so that once the buffers have grown to
// what a frame needs the path allocates nothing. A nested use while a loan is out (a
// callback that runs the same path again) borrows another buffer, never the one in use.
//
// T is default-constructible and has clear(), e.g. a std::vector. Main thread only; a
// lender is usually a function-local static or a member of a system.
//
// The buffers of one lender serve one path, so each needs the room the path needs: when
// a buffer comes back larger than any before, the resting ones (those of the nested uses,
// which come seldom and would otherwise grow in some later frame) are given its room at
// once, and so is a buffer made later.
#pragma once

#include <concepts>
#include <cstddef>
#include <utility>
#include <vector>

namespace Engine {

template <class T>
class BufferLender {
public:
    class Loan {
    public:
        explicit Loan(BufferLender& lender) : lender_(lender), buffer_(lender.Take()) {}
        ~Loan() { lender_.Give(std::move(buffer_)); }
        Loan(const Loan&) = delete;
        Loan& operator=(const Loan&) = delete;

        T& operator*() { return buffer_; }
        T* operator->() { return &buffer_; }

    private:
        BufferLender& lender_;
        T buffer_;
    };

    // An empty buffer, the lender's again when the loan ends.
    Loan Borrow() { return Loan(*this); }

private:
    static constexpr bool Sized = requires(T& t, std::size_t n) {
        { t.capacity() } -> std::convertible_to<std::size_t>;
        t.reserve(n);
    };

    T Take()
    {
        if (spare_.empty()) {
            T buffer;
            if constexpr (Sized) {
                if (room_ > 0) buffer.reserve(room_);
            }
            return buffer;
        }
        T buffer = std::move(spare_.back());
        spare_.pop_back();
        return buffer;
    }
    void Give(T&& buffer)
    {
        buffer.clear();
        if constexpr (Sized) {
            if (buffer.capacity() > room_) {
                room_ = buffer.capacity();
                for (T& resting : spare_) resting.reserve(room_);
            }
        }
        spare_.push_back(std::move(buffer));
    }

    std::vector<T> spare_;
    std::size_t room_ = 0;
};

} // namespace Engine
