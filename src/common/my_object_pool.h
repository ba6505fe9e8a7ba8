#pragma once
// Pools that keep hot paths free of allocations. The pool owns every element
// it ever made; Get lends one out and Release takes it back.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/my_log.h"

namespace common {

template <class T>
class MyObjectPool {
 public:
  MyObjectPool(std::function<void(T&)> actionOnGet = {}, std::function<void(T&)> actionOnRelease = {})
      : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

  int countAll() const { return static_cast<int>(m_All.size()); }
  int countInactive() const { return static_cast<int>(m_Stack.size()); }
  int countActive() const { return countAll() - countInactive(); }

  T* Get() {
    T* element;
    if (m_Stack.empty()) {
      m_All.push_back(std::make_unique<T>());
      element = m_All.back().get();
    } else {
      element = m_Stack.back();
      m_Stack.pop_back();
    }
    if (m_ActionOnGet) m_ActionOnGet(*element);
    return element;
  }

  // Releasing what was released last is a caller fault: it is logged, and
  // the element still goes back (as a second copy on the stack).
  void Release(T* element) {
    if (!element) return;
    if (!m_Stack.empty() && m_Stack.back() == element)
      MyLog::Error("Internal error. Trying to destroy object that is already released to pool.");
    if (m_ActionOnRelease) m_ActionOnRelease(*element);
    m_Stack.push_back(element);
  }

  std::function<void(T&)> m_ActionOnGet;
  std::function<void(T&)> m_ActionOnRelease;

 private:
  std::vector<T*> m_Stack;
  std::vector<std::unique_ptr<T>> m_All;
};

template <class T>
class MyListPool {
 public:
  static inline MyObjectPool<std::vector<T>> s_ListPool{{}, [](std::vector<T>& l) { l.clear(); }};
  static std::vector<T>* Get() { return s_ListPool.Get(); }
  static void Release(std::vector<T>* list) { s_ListPool.Release(list); }
  static void Clear(std::vector<T>* list) {
    if (list) list->clear();
  }
};

}  // namespace common
