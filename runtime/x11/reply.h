// A reply from XCB, owned: freed with the C library's free, as XCB asks.
#pragma once

#include <cstdlib>
#include <memory>

namespace rt::x11 {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> Take(T* reply) {
  return Reply<T>(reply, &std::free);
}

}  // namespace rt::x11
