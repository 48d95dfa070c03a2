// Field reflection of components and data records.
//
// A class lists its serialised fields once:
//
//   class Mover : public MonoBehaviour {
//   public:
//       float speed = 2.0f;
//       Handle<Transform> target;
//       BRIM_FIELDS(speed, target)
//   };
//
// (BRIM_FIELDS_DERIVED(Base, ...) also visits the fields of a base class that lists
// its own.) The list drives everything that works field by field: copying fields in
// Instantiate, re-pointing references inside an instantiated tree, and reading and
// writing content. A visitor is any callable `v(const char* name, Field& field)`.
#pragma once

#include <array>
#include <concepts>
#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Engine {

template <class T, class V>
concept HasFields = requires(T& t, V& v) { t.VisitFields(v); };

// Visitor used to detect reflected records without naming a concrete visitor.
struct AnyFieldVisitor {
    template <class F>
    void operator()(const char*, F&) {}
};

template <class T>
concept Reflected = requires(T& t, AnyFieldVisitor& v) { t.VisitFields(v); };

namespace detail {

struct FieldAddressCollector {
    std::vector<const void*>* out;
    template <class F>
    void operator()(const char*, F& field) { out->push_back(&field); }
};

struct FieldAssigner {
    const std::vector<const void*>* in;
    std::size_t next = 0;
    template <class F>
    void operator()(const char*, F& field)
    {
        if constexpr (std::is_copy_assignable_v<F>) field = *static_cast<const F*>((*in)[next]);
        ++next;
    }
};

} // namespace detail

// Copies every listed field of `from` into `to` (same complete type), in list order.
template <class T>
void CopyFields(const T& from, T& to)
{
    std::vector<const void*> sources;
    detail::FieldAddressCollector collect{&sources};
    const_cast<T&>(from).VisitFields(collect);
    detail::FieldAssigner assign{&sources};
    to.VisitFields(assign);
}

} // namespace Engine

// ---- macro machinery: apply a macro to each of up to 128 arguments ----
#define BRIM_PP_EXPAND(x) x
#define BRIM_PP_PARENS ()
#define BRIM_PP_EVAL(...) BRIM_PP_EVAL4(BRIM_PP_EVAL4(BRIM_PP_EVAL4(BRIM_PP_EVAL4(__VA_ARGS__))))
#define BRIM_PP_EVAL4(...) BRIM_PP_EVAL3(BRIM_PP_EVAL3(BRIM_PP_EVAL3(BRIM_PP_EVAL3(__VA_ARGS__))))
#define BRIM_PP_EVAL3(...) BRIM_PP_EVAL2(BRIM_PP_EVAL2(BRIM_PP_EVAL2(BRIM_PP_EVAL2(__VA_ARGS__))))
#define BRIM_PP_EVAL2(...) BRIM_PP_EVAL1(BRIM_PP_EVAL1(BRIM_PP_EVAL1(BRIM_PP_EVAL1(__VA_ARGS__))))
#define BRIM_PP_EVAL1(...) __VA_ARGS__
#define BRIM_PP_FOR_EACH(macro, ...) __VA_OPT__(BRIM_PP_EVAL(BRIM_PP_FOR_EACH_HELPER(macro, __VA_ARGS__)))
#define BRIM_PP_FOR_EACH_HELPER(macro, a1, ...) macro(a1) __VA_OPT__(BRIM_PP_FOR_EACH_AGAIN BRIM_PP_PARENS(macro, __VA_ARGS__))
#define BRIM_PP_FOR_EACH_AGAIN() BRIM_PP_FOR_EACH_HELPER

#define BRIM_FIELD_VISIT(field) visitor(#field, field);

#define BRIM_FIELDS(...)                                                                         \
    template <class BrimVisitor>                                                                 \
    void VisitFields(BrimVisitor& visitor)                                                       \
    {                                                                                            \
        (void)visitor;                                                                           \
        BRIM_PP_FOR_EACH(BRIM_FIELD_VISIT, __VA_ARGS__)                                          \
    }

#define BRIM_FIELDS_DERIVED(Base, ...)                                                           \
    template <class BrimVisitor>                                                                 \
    void VisitFields(BrimVisitor& visitor)                                                       \
    {                                                                                            \
        Base::VisitFields(visitor);                                                              \
        BRIM_PP_FOR_EACH(BRIM_FIELD_VISIT, __VA_ARGS__)                                          \
    }
