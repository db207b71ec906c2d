#include "engine/data/fields.h"

#include "engine/scene/component.h"

namespace sky {

namespace {
class MethodFinder final : public Fields {
 public:
  explicit MethodFinder(std::string_view name) : name_(name) {}
  std::function<void(Component&)> found;

 protected:
  void OnMethod(std::string_view name, const std::function<void(Component&)>& call) override {
    if (!found && name == name_) found = call;
  }

 private:
  std::string_view name_;
};
}  // namespace

std::function<void(Component&)> FindMethod(Component& target, std::string_view name) {
  MethodFinder finder(name);
  target.Reflect(finder);
  return finder.found;
}

}  // namespace sky
