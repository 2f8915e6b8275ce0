#pragma once

namespace amort {

// One visitor of a std::variant from one lambda per alternative.
template <class... Handlers> struct Overloaded : Handlers... { using Handlers::operator()...; };
template <class... Handlers> Overloaded(Handlers...) -> Overloaded<Handlers...>;

} // namespace amort
