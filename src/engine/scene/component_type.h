// Run-time description of a component class: its data name, a factory for loading and cloning,
// and which notifications it overrides, so the frame loop calls only those.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/fwd.h"

namespace sky {

enum Hook : uint32_t {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookGui = 1u << 2,
  kHookBuildParts = 1u << 3,  // the loader asks it for its parts (part_builder.h)
};

struct ComponentType {
  std::string name;
  std::unique_ptr<Component> (*create)() = nullptr;
  uint32_t hooks = 0;
  const std::type_info* info = nullptr;
};

// Every type that scene data names; filled by SKY_REGISTER_COMPONENT at start-up.
class ComponentTypes {
 public:
  static void Register(const ComponentType& type);
  static const ComponentType* Find(std::string_view name);
  static const std::vector<const ComponentType*>& All();
};

template <class T>
uint32_t HooksOf();

template <class T>
const ComponentType& TypeOf() {
  static const ComponentType type{
      typeid(T).name(), []() -> std::unique_ptr<Component> { return std::make_unique<T>(); },
      HooksOf<T>(), &typeid(T)};
  return type;
}

template <class T>
bool RegisterComponentType(std::string_view name) {
  auto& type = const_cast<ComponentType&>(TypeOf<T>());
  type.name = std::string(name);
  ComponentTypes::Register(type);
  return true;
}

}  // namespace sky

// In the component's .cpp: makes the type loadable by its name in scene data.
#define SKY_REGISTER_COMPONENT(T) \
  [[maybe_unused]] static const bool skyRegistered##T = ::sky::RegisterComponentType<T>(#T)
