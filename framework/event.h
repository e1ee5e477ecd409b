// Calls to function objects, as the library's events and a few of its
// operations take them. The standard library's std::function brings a
// manager function for every kind of function object, memory of its own and
// a failure report for an empty call; these bring one small call each.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace fw {

// Calls `function` for a call whose result is `Result`. A function that gives
// nothing answers a call for a result with the result's default (for an
// event whose handlers may fail, no failure); one that gives a result cannot
// be taken where none is wanted, so a failure is never dropped on the way.
template <class Result, class Function, class... Args>
Result CallFor(const Function& function, Args&&... args) {
  if constexpr (std::is_void_v<decltype(function(std::forward<Args>(args)...))> && !std::is_void_v<Result>) {
    function(std::forward<Args>(args)...);
    return Result();
  } else {
    return function(std::forward<Args>(args)...);
  }
}

template <class Signature>
class Event;

// An event handler, or none: a small function object kept in the event
// itself, such as a lambda that calls a method of the object it captured, as
// the class library's events hold a method and its object. It may hold a few
// pointers or references and nothing that needs destroying, so the event
// needs no memory of its own and no code to copy or free it. Calling an event
// without a handler does nothing (and gives a zero result).
template <class Result, class... Args>
class Event<Result(Args...)> {
 public:
  Event() = default;
  Event(std::nullptr_t) {}  // NOLINT: no handler
  template <class Function, class = decltype(std::declval<const Function&>()(std::declval<Args>()...))>
  Event(const Function& function)  // NOLINT: as a lambda is assigned to an event
      : call_([](const void* stored, Args... args) -> Result {
          return CallFor<Result>(*static_cast<const Function*>(stored), std::forward<Args>(args)...);
        }) {
    static_assert(sizeof(Function) <= sizeof(storage_) && alignof(Function) <= alignof(void*),
                  "an event handler holds a few pointers at most");
    static_assert(std::is_trivially_copyable_v<Function> && std::is_trivially_destructible_v<Function>,
                  "an event handler holds nothing that needs copying or destroying");
    std::memcpy(storage_, static_cast<const void*>(&function), sizeof(Function));
  }

  explicit operator bool() const { return call_ != nullptr; }
  Result operator()(Args... args) const {
    if (!call_) return Result();
    return call_(storage_, std::forward<Args>(args)...);
  }

 private:
  alignas(void*) unsigned char storage_[4 * sizeof(void*)] = {};
  Result (*call_)(const void*, Args...) = nullptr;
};

template <class Signature>
class FunctionRef;

// A function object passed to an operation that calls it before it returns:
// it refers to the caller's object and keeps nothing.
template <class Result, class... Args>
class FunctionRef<Result(Args...)> {
 public:
  template <class Function, class = decltype(std::declval<Function&>()(std::declval<Args>()...))>
  FunctionRef(const Function& function)  // NOLINT: as the caller's lambda is passed
      : object_(&function), call_([](const void* object, Args... args) -> Result {
          return CallFor<Result>(*static_cast<const Function*>(object), std::forward<Args>(args)...);
        }) {}

  Result operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  const void* object_;
  Result (*call_)(const void*, Args...);
};

}  // namespace fw
