#include "engine/data/clone.h"

#include <vector>

#include "engine/data/fields.h"
#include "engine/scene/scene.h"

namespace sky {

namespace {

class FieldLister final : public Fields {
 public:
  struct Entry {
    std::string_view name;
    const FieldType* type;
    void* value;
  };
  std::vector<Entry> entries;

 protected:
  void Field(std::string_view name, const FieldType& type, void* value, const Limits&) override {
    entries.push_back({name, &type, value});
  }
};

void CopyFields(Component& from, Component& to) {
  FieldLister source, target;
  from.Reflect(source);
  to.Reflect(target);
  // Same type on both sides, so the lists match; the check keeps a Reflect that lists fields
  // conditionally from writing a value into a field of another type.
  const size_t n = std::min(source.entries.size(), target.entries.size());
  for (size_t i = 0; i < n; ++i) {
    const auto& s = source.entries[i];
    const auto& t = target.entries[i];
    if (s.type != t.type || s.name != t.name) continue;
    s.type->Copy(s.value, t.value);
  }
}

}  // namespace

SceneObject& CloneObjectInBatch(const SceneObject& original, SceneObject* parent) {
  Scene& scene = original.GetScene();
  // The whole original first: the copy may be placed inside it, and must not copy itself.
  struct Node {
    const SceneObject* original;
    size_t parentIndex;
  };
  std::vector<Node> nodes{{&original, 0}};
  for (size_t i = 0; i < nodes.size(); ++i)
    for (const SceneObject* child : nodes[i].original->Children()) nodes.push_back({child, i});

  RefMap map;
  std::vector<SceneObject*> copies(nodes.size());
  std::vector<std::pair<Component*, Component*>> components;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const SceneObject& o = *nodes[i].original;
    SceneObject& copy =
        scene.CreateObject(o.Name(), i == 0 ? parent : copies[nodes[i].parentIndex]);
    copy.SetLocalPosition(o.LocalPosition());
    copy.SetLocalRotation(o.LocalRotation());
    copy.SetLocalScale(o.LocalScale());
    copy.SetLayer(o.Layer());
    if (!o.ActiveSelf()) copy.SetActive(false);
    for (Component* c : o.Components()) {
      Component& cc = copy.AddComponent(c->Type());
      if (!c->Enabled()) cc.SetEnabled(false);
      map.components[c] = &cc;
      components.emplace_back(c, &cc);
    }
    map.objects[&o] = &copy;
    copies[i] = &copy;
  }
  for (auto& [from, to] : components) CopyFields(*from, *to);
  for (auto& [from, to] : components) {
    Component* target = to;
    RemapFields([target](Fields& f) { target->Reflect(f); }, map);
  }
  return *copies[0];
}

SceneObject& CloneObject(const SceneObject& original, SceneObject* parent) {
  Scene::CreationBatch batch(original.GetScene());
  return CloneObjectInBatch(original, parent);
}

}  // namespace sky
