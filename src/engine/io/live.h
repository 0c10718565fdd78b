// The running instance of a module: the most recently created one that is still alive.
#pragma once

#include <algorithm>
#include <vector>

namespace sf {

template <class T>
class LiveInstances {
 public:
  static void add(T* t) { list().push_back(t); }
  static void remove(T* t) { std::erase(list(), t); }
  static T* current() { return list().empty() ? nullptr : list().back(); }
  /// Whether `t` is still alive (only its address is compared: it may already be gone).
  static bool alive(const T* t) { return std::find(list().begin(), list().end(), t) != list().end(); }

 private:
  static std::vector<T*>& list() {
    static std::vector<T*> l;
    return l;
  }
};

}  // namespace sf
