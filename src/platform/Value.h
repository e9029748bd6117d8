#pragma once
// Loosely typed values for calls by name: delayed calls and button click handlers name an operation of a
// component and pass it parameters by position.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace host {

class Node;

using Value = std::variant<std::monostate, bool, int, float, std::string, Node*>;
using Args = std::vector<Value>;

// The kinds a parameter slot can expect.
enum class Value_Type { None, Bool, Int, Float, String, Node };

template <class D, class V>
struct Is_Alternative;
template <class D, class... T>
struct Is_Alternative<D, std::variant<T...>> : std::disjunction<std::is_same<D, T>...> {};

template <class P>
std::decay_t<P> Arg_As(const Args& args, std::size_t i) {
    using D = std::decay_t<P>;
    if (i >= args.size()) return D{};
    const Value& v = args[i];
    if constexpr (Is_Alternative<D, Value>::value)
        if (const D* exact = std::get_if<D>(&v)) return *exact;
    if constexpr (std::is_arithmetic_v<D>) {
        if (auto p = std::get_if<int>(&v)) return static_cast<D>(*p);
        if (auto p = std::get_if<float>(&v)) return static_cast<D>(*p);
        if (auto p = std::get_if<bool>(&v)) return static_cast<D>(*p);
    } else if constexpr (std::is_enum_v<D>) {
        // An enumeration's slot holds its value as a number (or false and true for 0 and 1).
        if (auto p = std::get_if<int>(&v)) return static_cast<D>(*p);
        if (auto p = std::get_if<bool>(&v)) return static_cast<D>(*p);
    }
    return D{};
}

// A table of a component's operations by name, built once per class:
//   static const Method_Table<Foo> table = Method_Table<Foo>().Add("SetOff", &Foo::SetOff);
template <class T>
class Method_Table {
public:
    using Fn = std::function<void(T&, const Args&)>;

    template <class R, class... P>
    Method_Table&& Add(std::string_view name, R (T::*method)(P...)) && {
        m_Entries.emplace_back(name, [method](T& self, const Args& args) {
            Invoke_With(self, method, args, std::index_sequence_for<P...>{});
        });
        return std::move(*this);
    }

    bool Call(T& self, std::string_view name, const Args& args) const {
        for (const auto& [n, fn] : m_Entries) {
            if (n == name) {
                fn(self, args);
                return true;
            }
        }
        return false;
    }

private:
    template <class R, class... P, std::size_t... I>
    static void Invoke_With(T& self, R (T::*method)(P...), const Args& args, std::index_sequence<I...>) {
        (self.*method)(Arg_As<P>(args, I)...);
    }

    std::vector<std::pair<std::string_view, Fn>> m_Entries;
};

} // namespace host
