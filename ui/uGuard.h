#pragma once
#include <QMetaObject>
#include <QObject>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Runs one command. A failure abandons the command where it happened and is
// shown in the stop box; whatever the command changed before stays changed,
// and the program goes on.
void Guarded(QWidget* parent, const std::function<void()>& command);

namespace GuardDetail {

// How many of the leading arguments in Args a callable F takes: all it can,
// as Qt chooses for a slot that takes fewer arguments than the signal gives.
template <typename F, typename Args, std::size_t N = std::tuple_size_v<Args>>
constexpr std::size_t LeadingArgumentCount()
{
    constexpr bool takes = []<std::size_t... I>(std::index_sequence<I...>) {
        return std::is_invocable_v<F&, std::tuple_element_t<I, Args>...>;
    }(std::make_index_sequence<N>{});
    if constexpr (takes) {
        return N;
    } else if constexpr (N > 0) {
        return LeadingArgumentCount<F, Args, N - 1>();
    } else {
        static_assert(N != 0, "the slot cannot take the signal's leading arguments");
        return 0;
    }
}

} // namespace GuardDetail

// Connects a signal to f, which runs inside Guarded(receiver, ...) with the
// signal's arguments; f may take fewer arguments than the signal gives.
template <typename Sender, typename Signal, typename Functor>
QMetaObject::Connection ConnectGuarded(Sender* sender, Signal signal, QWidget* receiver, Functor&& f)
{
    using Slot = std::decay_t<Functor>;
    return QObject::connect(sender, signal, receiver,
                            [receiver, slot = Slot(std::forward<Functor>(f))](const auto&... args) mutable {
                                Guarded(receiver, [&] {
                                    using Args = std::tuple<const decltype(args)&...>;
                                    constexpr std::size_t n = GuardDetail::LeadingArgumentCount<Slot, Args>();
                                    [[maybe_unused]] const Args all(args...);
                                    [&]<std::size_t... I>(std::index_sequence<I...>) {
                                        slot(std::get<I>(all)...);
                                    }(std::make_index_sequence<n>{});
                                });
                            });
}
