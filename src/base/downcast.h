// Ownership handed over with a class check: the one place where an owned base pointer
// becomes an owned pointer of a derived class.
#pragma once

#include <memory>

namespace xls {

// Moves the object out of from into a std::unique_ptr<T> when it is a T; otherwise
// leaves from as it was and returns null.
template <typename T, typename U>
std::unique_ptr<T> TakeAs(std::unique_ptr<U>& from) {
  if (auto* p = dynamic_cast<T*>(from.get())) {
    from.release();
    return std::unique_ptr<T>(p);
  }
  return nullptr;
}

// The same for a temporary, which is freed when it is not a T.
template <typename T, typename U>
std::unique_ptr<T> TakeAs(std::unique_ptr<U>&& from) {
  return TakeAs<T>(from);
}

}  // namespace xls
