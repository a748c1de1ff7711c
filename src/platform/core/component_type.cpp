/*
 * Supplies readable class names, unique type ids and a sorted listing for the component type
 * tables.
 */
#include "platform/core/component_type.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace rf {

std::string demangle(const char* mangled) {
  int status = 0;
  char* out = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && out ? out : mangled;
  // The demangled text is malloc'ed and owned here; free accepts the null of a failed call.
  std::free(out);
  // Our own classes are known by their bare name.
  if (name.rfind("rf::", 0) == 0) name = name.substr(4);
  return name;
}

std::uint32_t nextComponentTypeId() {
  // Starts at 1 because id 0 marks a type without one.
  static std::atomic<std::uint32_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

std::vector<const ComponentType*> ComponentRegistry::all() const {
  std::vector<const ComponentType*> out;
  for (auto& [name, t] : byName_) out.push_back(t);
  // The hash map has no useful order.
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
  return out;
}

}  // namespace rf
