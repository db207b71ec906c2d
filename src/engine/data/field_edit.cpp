#include "engine/data/field_edit.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/data/assets.h"
#include "engine/data/checked_values.h"
#include "engine/data/field_types.h"
#include "engine/scene/component_type.h"
#include "engine/scene/scene.h"

namespace sky {

namespace {

// The fields Reflect lists, in order; two lists of one type pair up field by field.
class FieldList final : public Fields {
 public:
  struct Entry {
    std::string_view name;
    const FieldType* type;
    void* value;
    Limits limits;
  };
  std::vector<Entry> entries;

  const Entry* Find(std::string_view name) const {
    for (const Entry& e : entries)
      if (e.name == name) return &e;
    return nullptr;
  }

 protected:
  void Field(std::string_view name, const FieldType& type, void* value,
             const Limits& limits) override {
    entries.push_back({name, &type, value, limits});
  }
};

// Names resolve in the live scene the way the loader resolves them in a file: object paths from
// the roots, the first component of the asked type on that object, templates and data assets by
// name.
class LiveReader final : public FieldReader {
 public:
  LiveReader(const Scene& scene, const Assets* assets, std::string prefix)
      : scene_(scene), assets_(assets), prefix_(std::move(prefix)) {}

  std::string errors;

  void Error(const std::string& pointer, std::string message) override {
    if (!errors.empty()) errors += "; ";
    errors += prefix_ + pointer + ": " + message;
  }

  bool FindObject(std::string_view path, Ref<SceneObject>& out, std::string& why) override {
    SceneObject* o = scene_.Find(path);
    if (!o) {
      why = "no object \"" + std::string(path) + "\" in the scene";
      return false;
    }
    out = Ref<SceneObject>(o);
    return true;
  }

  bool FindComponent(std::string_view path, const ComponentRefType& type, Component*& out,
                     std::string& why) override {
    Ref<SceneObject> object;
    if (!FindObject(path, object, why)) return false;
    for (Component* c : object->Components())
      if (type.Accepts(*c)) {
        out = c;
        return true;
      }
    why = "object \"" + std::string(path) + "\" has no " + type.TargetName();
    return false;
  }

  bool FindTemplate(std::string_view name, Ref<SceneObject>& out, std::string& why) override {
    const TemplateRef found = assets_ ? assets_->FindTemplate(name) : TemplateRef{};
    if (!found.prototype) {
      why = "no template \"" + std::string(name) + "\"";
      return false;
    }
    out = found.prototype;
    return true;
  }

  bool FindAsset(std::string_view type, std::string_view name, std::shared_ptr<AssetRecord>& out,
                 std::string& why) override {
    if (assets_) out = assets_->Library().Get(type, name);
    if (!out) why = "no " + std::string(type) + " asset \"" + std::string(name) + "\"";
    return out != nullptr;
  }

  const std::vector<std::string>* LayerNames() const override {
    return assets_ ? &assets_->Layers().Names() : nullptr;
  }

 private:
  const Scene& scene_;
  const Assets* assets_;
  std::string prefix_;
};

}  // namespace

bool EditField(Component& target, std::string_view field, const nlohmann::json& value,
               const Assets* assets, std::string& error) {
  FieldList live;
  target.Reflect(live);
  const FieldList::Entry* entry = live.Find(field);
  if (!entry) {
    std::string known;
    for (const FieldList::Entry& e : live.entries)
      known += (known.empty() ? "" : ", ") + std::string(e.name);
    error = target.Type().name + " has no field \"" + std::string(field) +
            "\" (expected one of: " + (known.empty() ? "none, it has no fields" : known) + ")";
    return false;
  }

  // The value is read into a copy of the component's values first, so a refusal found halfway
  // (a bad list element, an out-of-range channel) never leaves a part of it behind.
  std::unique_ptr<Component> scratch = target.Type().create();
  FieldList copy;
  scratch->Reflect(copy);
  if (copy.entries.size() != live.entries.size()) {
    error = target.Type().name + " lists different fields on different instances";
    return false;
  }
  for (size_t i = 0; i < live.entries.size(); ++i)
    live.entries[i].type->Copy(live.entries[i].value, copy.entries[i].value);
  const FieldList::Entry& into = copy.entries[static_cast<size_t>(entry - live.entries.data())];

  LiveReader reader(target.GetScene(), assets, target.Type().name);
  const bool read =
      ReadField(*entry->type, value, into.value, entry->limits, reader, JsonPointer("", field));
  if (read)
    if (auto* checked = dynamic_cast<const CheckedValues*>(scratch.get())) {
      ReaderProblems sink(reader);
      checked->Validate(sink);
    }
  if (!read || !reader.errors.empty()) {
    error = reader.errors.empty() ? target.Type().name + ": value refused" : reader.errors;
    return false;
  }
  entry->type->Copy(into.value, entry->value);
  target.OnValidate();
  return true;
}

}  // namespace sky
