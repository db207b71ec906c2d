#include "engine/data/scene_file.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>

#include "engine/data/asset_library.h"
#include "engine/data/checked_placement.h"
#include "engine/data/checked_values.h"
#include "engine/data/clone.h"
#include "engine/data/field_types.h"
#include "engine/scene/component_type.h"
#include "engine/scene/part_builder.h"
#include "engine/scene/scene.h"
#include "engine/services/json_text.h"

namespace sky {

using nlohmann::json;

namespace {
// Deeper trees than this are surely a mistake, and would only exhaust the stack.
constexpr int kMaxDepth = 128;
// Far above what any object needs; past it a file costs seconds a frame rather than a look.
constexpr size_t kMaxComponents = 64;
constexpr int kLayerCount = 32;

const std::vector<std::string_view> kObjectKeys = {"name",     "active", "layer",      "position",
                                                   "rotation", "scale",  "components", "children"};
const std::vector<std::string_view> kInstanceKeys = {"template", "name",      "active",
                                                     "layer",    "position",  "rotation",
                                                     "scale",    "overrides", "children"};
const std::vector<std::string_view> kComponentKeys = {"type", "enabled"};
const std::vector<std::string_view> kOverrideKeys = {"path", "type", "fields"};

std::string Join(const std::vector<std::string_view>& items) {
  std::string out;
  for (std::string_view s : items) out += (out.empty() ? "" : ", ") + std::string(s);
  return out;
}

// Names come from the data, so a long one is cut: a message names, it does not copy.
std::string Quoted(std::string_view s) {
  return json(ShortText(s, 80)).dump();
}
}  // namespace

struct SceneFile::Node {
  struct ComponentSpec {
    const ComponentType* type = nullptr;
    const json* data = nullptr;
    std::string pointer;
    bool enabled = true;
    std::unique_ptr<Component> sample;  // holds the checked values; never attached to an object
  };
  struct Override {
    std::string path;
    const ComponentType* type = nullptr;
    const json* fields = nullptr;
    std::string pointer;  // of "fields"
  };

  std::string pointer;
  std::string name;
  const Template* instanceOf = nullptr;
  std::optional<Vec3> position, scale;
  std::optional<Quat> rotation;
  std::optional<bool> active;
  std::optional<int> layer;
  std::vector<ComponentSpec> components;
  std::vector<Override> overrides;
  std::vector<Node> children;
  // Part objects its components make (OnBuildParts), at any depth under it, and those of them
  // directly under this node: only names, so paths into them resolve.
  std::vector<std::unique_ptr<Node>> parts;
  std::vector<const Node*> partChildren;

  // The same lookups the built objects answer: a template instance shows its template's
  // children first, then its own additions, as the clone will.
  const Node& Shape() const {
    return instanceOf ? instanceOf->content->roots_.front().Shape() : *this;
  }
  const std::vector<ComponentSpec>& Components() const { return Shape().components; }
  const Node* Child(std::string_view childName) const {
    if (instanceOf)
      if (const Node* n = Shape().Child(childName)) return n;
    for (const Node& c : children)
      if (c.name == childName) return &c;
    for (const Node* p : partChildren)
      if (p->name == childName) return p;
    return nullptr;
  }
  const Node* Find(std::string_view path, std::string& why) const {
    const Node* node = this;
    std::string walked = name;
    while (!path.empty()) {
      const size_t slash = path.find('/');
      const std::string_view part = path.substr(0, slash);
      const Node* next = node->Child(part);
      if (!next) {
        why = Quoted(walked) + " has no child " + Quoted(part);
        return nullptr;
      }
      walked += '/';
      walked += part;
      node = next;
      path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node;
  }
};

SceneFile::~SceneFile() = default;

bool SceneFile::RootCarries(const ComponentRefType& type) const {
  // Read from the file itself, so it holds for a template not checked yet (one naming another
  // in its fields, whatever their order).
  if (kind_ != Kind::Template || !data_->is_object()) return false;
  auto components = data_->find("components");
  if (components == data_->end() || !components->is_array()) return false;
  for (const json& c : *components) {
    auto name = c.is_object() ? c.find("type") : c.end();
    if (!c.is_object() || name == c.end() || !name->is_string()) continue;
    const ComponentType* t = ComponentTypes::Find(name->get_ref<const std::string&>());
    if (t && type.Accepts(*t->create())) return true;
  }
  return false;
}

bool SceneFile::Holds(const ComponentRefType& type) const {
  for (const Node& root : roots_)
    if (Carries(root, type, false)) return true;
  return false;
}

bool SceneFile::ActiveInData(const Node& n) {
  if (n.active) return *n.active;
  return n.instanceOf ? n.Shape().active.value_or(true) : true;
}

// `node` itself, then its descendants; with `activeOnly` a descendant the data leaves inactive is
// passed over with its subtree.
bool SceneFile::Carries(const Node& node, const ComponentRefType& type, bool activeOnly) {
  for (const auto& c : node.Components())
    if (c.sample && type.Accepts(*c.sample)) return true;
  auto below = [&](const Node& child) {
    return (!activeOnly || ActiveInData(child)) && Carries(child, type, activeOnly);
  };
  const Node& shape = node.Shape();
  if (&shape != &node) {
    for (const Node& c : shape.children)
      if (below(c)) return true;
    for (const Node* p : shape.partChildren)
      if (below(*p)) return true;
  }
  for (const Node& c : node.children)
    if (below(c)) return true;
  for (const Node* p : node.partChildren)
    if (below(*p)) return true;
  return false;
}

// ---- reading files -------------------------------------------------------------------------

std::unique_ptr<json> SceneFile::ReadJson(const std::filesystem::path& path,
                                          const std::string& relative,
                                          std::vector<Problem>& problems) {
  auto data = std::make_unique<json>();
  JsonError error;
  if (ReadJsonFile(path, *data, error)) return data;
  problems.push_back(
      {relative, error.pointer, (error.malformed ? "malformed JSON: " : "") + error.message});
  return nullptr;
}

std::unique_ptr<SceneFile> SceneFile::Parse(Kind kind, const std::filesystem::path& path,
                                            std::string relative, std::vector<Problem>& problems) {
  auto data = ReadJson(path, relative, problems);
  if (!data) return nullptr;
  auto file = std::unique_ptr<SceneFile>(new SceneFile());
  file->kind_ = kind;
  file->relative_ = std::move(relative);
  file->data_ = std::move(data);
  file->rootName_ = path.stem().string();
  if (kind == Kind::Template && file->data_->is_object()) {
    auto it = file->data_->find("name");
    if (it != file->data_->end() && it->is_string() && !it->get_ref<const std::string&>().empty())
      file->rootName_ = it->get<std::string>();
  }
  return file;
}

std::vector<std::pair<std::string, std::string>> SceneFile::Includes() const {
  std::vector<std::pair<std::string, std::string>> out;
  auto walk = [&](auto& self, const json& entry, const std::string& pointer, int depth) -> void {
    if (!entry.is_object() || depth > kMaxDepth) return;
    auto t = entry.find("template");
    if (t != entry.end() && t->is_string())
      out.emplace_back(t->get<std::string>(), JsonPointer(pointer, "template"));
    auto children = entry.find("children");
    if (children == entry.end() || !children->is_array()) return;
    for (size_t i = 0; i < children->size(); ++i)
      self(self, (*children)[i], JsonPointer(JsonPointer(pointer, "children"), i), depth + 1);
  };
  if (kind_ == Kind::Template) {
    walk(walk, *data_, "", 0);
  } else if (data_->is_object() && data_->contains("objects") && (*data_)["objects"].is_array()) {
    const json& objects = (*data_)["objects"];
    for (size_t i = 0; i < objects.size(); ++i)
      walk(walk, objects[i], JsonPointer("/objects", i), 0);
  }
  return out;
}

// ---- checking ------------------------------------------------------------------------------

class SceneFile::Checker final : public FieldReader {
 public:
  Checker(SceneFile& file, const Context& context, std::vector<Problem>& problems,
          std::string& dependencyFailure)
      : file_(file), context_(context), problems_(problems), dependency_(dependencyFailure) {}

  bool ok = true;

  void Error(const std::string& pointer, std::string message) override {
    problems_.push_back({file_.relative_, pointer, std::move(message)});
    ok = false;
  }

  void Run() {
    const json& data = *file_.data_;
    if (file_.kind_ == Kind::Template) {
      file_.roots_.emplace_back();
      ReadObject(data, "", file_.roots_.back(), 0, true);
    } else if (!data.is_object()) {
      Error("", "expected an object {\"objects\": [...]}, found " + DescribeJson(data));
    } else {
      for (auto it = data.begin(); it != data.end(); ++it)
        if (it.key() != "objects")
          Error(JsonPointer("", it.key()),
                "unknown key " + Quoted(it.key()) + " (a scene file has only \"objects\")");
      auto objects = data.find("objects");
      if (objects == data.end()) {
        Error("", "missing \"objects\", the list of the scene's root objects");
      } else if (!objects->is_array()) {
        Error("/objects", "expected an array of objects, found " + DescribeJson(*objects));
      } else {
        file_.roots_.resize(objects->size());
        for (size_t i = 0; i < objects->size(); ++i)
          ReadObject((*objects)[i], JsonPointer("/objects", i), file_.roots_[i], 0, false);
      }
    }
    // Parts next, then fields: references may point at any object of the file, including later
    // ones and the parts that components make.
    for (Node& root : file_.roots_) BuildNodeParts(root);
    for (Node& root : file_.roots_) ReadNodeFields(root);
  }

  bool FindObject(std::string_view path, Ref<SceneObject>& /*out*/, std::string& why) override {
    return Resolve(path, why) != nullptr;
  }

  bool FindComponent(std::string_view path, const ComponentRefType& type, Component*& /*out*/,
                     std::string& why) override {
    const Node* node = Resolve(path, why);
    if (!node) return false;
    for (const auto& c : node->Components())
      if (c.sample && type.Accepts(*c.sample)) return true;
    why = "object " + Quoted(path) + " has no " + type.TargetName() + " component";
    return false;
  }

  const std::vector<std::string>* LayerNames() const override { return context_.layers; }

  bool FindTemplate(std::string_view name, Ref<SceneObject>& /*out*/, std::string& why) override {
    const Template* t = LookUpTemplate(name, why);
    if (!t) return false;
    file_.referencedTemplates_.insert(t->name);
    // A template still waiting for its own check is taken on trust here; Assets fails this file
    // afterwards should that template fail.
    if (t->state == Template::State::Failed) Dependency(fieldPointer_, *t);
    return true;
  }

  bool FindTemplateWith(std::string_view name, const ComponentRefType& rootType,
                        Ref<SceneObject>& out, std::string& why) override {
    if (!FindTemplate(name, out, why)) return false;
    const Template* t = LookUpTemplate(name, why);
    // A failed template is this file's dependency failure already; nothing more to say.
    if (t->state == Template::State::Failed || !t->content) return true;
    if (t->content->RootCarries(rootType)) return true;
    why = "template " + Quoted(name) + " has no " + rootType.TargetName() + " on its root";
    return false;
  }

  bool FindAsset(std::string_view type, std::string_view name, std::shared_ptr<AssetRecord>& out,
                 std::string& why) override {
    if (!context_.assets) return FieldReader::FindAsset(type, name, out, why);
    std::string failure;
    if (!context_.assets->Find(type, name, out, why, &failure)) return false;
    // Like a failed template: the asset's own problems were reported where it was read.
    if (!failure.empty()) {
      ok = false;
      if (dependency_.empty())
        dependency_ = file_.relative_ + ":" + fieldPointer_ + ": " + std::string(type) + " " +
                      Quoted(name) + " failed to load (" + failure + ")";
    }
    return true;
  }

 private:
  const Template* LookUpTemplate(std::string_view name, std::string& why) const {
    auto it = context_.templates->find(name);
    if (it != context_.templates->end()) return &it->second;
    std::string known;
    for (const auto& [n, t] : *context_.templates) known += (known.empty() ? "" : ", ") + n;
    why = "unknown template " + Quoted(name) + " (templates: " + (known.empty() ? "none" : known) +
          ")";
    return nullptr;
  }

  void Dependency(const std::string& pointer, const Template& t) {
    ok = false;
    if (dependency_.empty())
      dependency_ = file_.relative_ + ":" + pointer + ": template " + Quoted(t.name) +
                    " failed to load (" + t.failure + ")";
  }

  const Node* Resolve(std::string_view path, std::string& why) const {
    const std::string fullPath(path);
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (const Node& root : file_.roots_) {
      if (root.name != head) continue;
      if (slash == std::string_view::npos) return &root;
      std::string detail;
      if (const Node* n = root.Find(path.substr(slash + 1), detail)) return n;
      why = "no object " + Quoted(fullPath) + " in this file: " + detail;
      return nullptr;
    }
    why =
        "no object " + Quoted(fullPath) + " in this file: there is no root object " + Quoted(head);
    return nullptr;
  }

  static void CheckKeys(const json& entry, const std::vector<std::string_view>& allowed,
                        const std::string& pointer, const std::string& what, Checker& self) {
    for (auto it = entry.begin(); it != entry.end(); ++it)
      if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
        self.Error(JsonPointer(pointer, it.key()), "unknown key " + Quoted(it.key()) + " of " +
                                                       what +
                                                       " (expected one of: " + Join(allowed) + ")");
  }

  template <class T>
  void ReadOptional(const json& entry, std::string_view key, const std::string& pointer,
                    std::optional<T>& out, const Limits& limits = {}) {
    auto it = entry.find(key);
    if (it == entry.end()) return;
    T value{};
    if (ReadField(FieldTypeOf<T>(), *it, &value, limits, *this, JsonPointer(pointer, key)))
      out = value;
  }

  void ReadLayer(const json& entry, const std::string& pointer, Node& out) {
    auto it = entry.find("layer");
    if (it == entry.end()) return;
    const std::vector<std::string>& names = *context_.layers;
    if (it->is_number_integer()) {
      const int64_t n = it->get<int64_t>();
      if (n >= 0 && n < kLayerCount) {
        out.layer = static_cast<int>(n);
        return;
      }
    } else if (it->is_string()) {
      for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && names[i] == it->get_ref<const std::string&>()) {
          out.layer = static_cast<int>(i);
          return;
        }
    }
    std::string known;
    for (const std::string& n : names)
      if (!n.empty()) known += (known.empty() ? "" : ", ") + n;
    Error(JsonPointer(pointer, "layer"), "expected a layer number 0..31 or a layer name (" + known +
                                             "), found " + DescribeJson(*it));
  }

  void ReadObject(const json& entry, const std::string& pointer, Node& out, int depth,
                  bool templateRoot) {
    out.pointer = pointer;
    if (!entry.is_object()) {
      Error(pointer, "expected an object describing a scene object, found " + DescribeJson(entry));
      return;
    }
    if (depth > kMaxDepth) {
      Error(pointer, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
      return;
    }
    auto templateKey = entry.find("template");
    const bool instance = templateKey != entry.end();
    CheckKeys(entry, instance ? kInstanceKeys : kObjectKeys, pointer,
              instance ? "a template instance" : "an object", *this);
    if (instance) {
      const std::string tPointer = JsonPointer(pointer, "template");
      std::string why;
      if (templateRoot) {
        Error(tPointer, "a template's root cannot itself be a template instance");
      } else if (!templateKey->is_string()) {
        Error(tPointer, "expected a template name, found " + DescribeJson(*templateKey));
      } else if (const Template* t = LookUpTemplate(templateKey->get<std::string>(), why)) {
        if (t->state != Template::State::Ok || !t->content) {
          Dependency(tPointer, *t);
        } else if (file_.kind_ == Kind::Scene && !t->prototype) {
          Error(tPointer, "template " + Quoted(t->name) + " is no longer loaded");
        } else {
          out.instanceOf = t;
          out.name = t->content->RootName();
        }
      } else {
        Error(tPointer, why);
      }
    }
    auto name = entry.find("name");
    if (name != entry.end()) {
      if (name->is_string() && !name->get_ref<const std::string&>().empty()) {
        out.name = name->get<std::string>();
      } else {
        Error(JsonPointer(pointer, "name"),
              "expected a non-empty name, found " + DescribeJson(*name));
      }
    } else if (templateRoot) {
      out.name = file_.rootName_;
    } else if (!instance) {
      Error(pointer, "missing \"name\": every object needs one");
    }
    ReadOptional(entry, "position", pointer, out.position, kWorldPosition);
    ReadOptional(entry, "rotation", pointer, out.rotation);
    // Negative scales mirror (physics and UI take their size); beyond that is no object's size.
    ReadOptional(entry, "scale", pointer, out.scale, kObjectScale);
    ReadOptional(entry, "active", pointer, out.active);
    ReadLayer(entry, pointer, out);

    if (!instance) ReadComponents(entry, pointer, out);
    if (instance) ReadOverrides(entry, pointer, out);

    auto children = entry.find("children");
    if (children != entry.end()) {
      const std::string cPointer = JsonPointer(pointer, "children");
      if (!children->is_array()) {
        Error(cPointer, "expected an array of objects, found " + DescribeJson(*children));
      } else {
        out.children.resize(children->size());
        for (size_t i = 0; i < children->size(); ++i)
          ReadObject((*children)[i], JsonPointer(cPointer, i), out.children[i], depth + 1, false);
      }
    }
  }

  const ComponentType* ReadTypeName(const json& entry, const std::string& pointer) {
    auto type = entry.find("type");
    if (type == entry.end()) {
      Error(pointer, "missing \"type\": the component's type name");
      return nullptr;
    }
    if (!type->is_string()) {
      Error(JsonPointer(pointer, "type"),
            "expected a component type name, found " + DescribeJson(*type));
      return nullptr;
    }
    const ComponentType* found = ComponentTypes::Find(type->get_ref<const std::string&>());
    if (!found)
      Error(JsonPointer(pointer, "type"),
            "unknown component type " + Quoted(type->get_ref<const std::string&>()));
    return found;
  }

  // The list under `key` (named so in its pointer and in the error), null when `entry` has
  // none or it is no array, which is an error at it.
  const json* OptionalArray(const json& entry, const char* key, const std::string& pointer,
                            std::string& listPointer) {
    auto list = entry.find(key);
    if (list == entry.end()) return nullptr;
    listPointer = JsonPointer(pointer, key);
    if (!list->is_array()) {
      Error(listPointer,
            std::string("expected an array of ") + key + ", found " + DescribeJson(*list));
      return nullptr;
    }
    return &*list;
  }

  void ReadComponents(const json& entry, const std::string& pointer, Node& out) {
    std::string listPointer;
    const json* components = OptionalArray(entry, "components", pointer, listPointer);
    if (!components) return;
    if (components->size() > kMaxComponents) {
      Error(listPointer, "expected at most " + std::to_string(kMaxComponents) +
                             " components on one object, found " +
                             std::to_string(components->size()));
      return;
    }
    for (size_t i = 0; i < components->size(); ++i) {
      const json& c = (*components)[i];
      const std::string cPointer = JsonPointer(listPointer, i);
      if (!c.is_object()) {
        Error(cPointer, "expected a component {\"type\": ...}, found " + DescribeJson(c));
        continue;
      }
      Node::ComponentSpec entry;
      entry.pointer = cPointer;
      entry.data = &c;
      entry.type = ReadTypeName(c, cPointer);
      std::optional<bool> enabled;
      ReadOptional(c, "enabled", cPointer, enabled);
      entry.enabled = enabled.value_or(true);
      if (!entry.type) continue;
      entry.sample = entry.type->create();
      out.components.push_back(std::move(entry));
    }
  }

  void ReadOverrides(const json& entry, const std::string& pointer, Node& out) {
    std::string listPointer;
    const json* overrides = OptionalArray(entry, "overrides", pointer, listPointer);
    if (!overrides) return;
    for (size_t i = 0; i < overrides->size(); ++i) {
      const json& o = (*overrides)[i];
      const std::string oPointer = JsonPointer(listPointer, i);
      if (!o.is_object()) {
        Error(oPointer,
              "expected an override {\"path\", \"type\", \"fields\"}, found " + DescribeJson(o));
        continue;
      }
      CheckKeys(o, kOverrideKeys, oPointer, "an override", *this);
      Node::Override entry;
      auto path = o.find("path");
      if (path != o.end() && !path->is_string()) {
        Error(JsonPointer(oPointer, "path"),
              "expected a path inside the instance (\"\" for its root), found " +
                  DescribeJson(*path));
        continue;
      }
      if (path != o.end()) entry.path = path->get<std::string>();
      entry.type = ReadTypeName(o, oPointer);
      auto fields = o.find("fields");
      if (fields == o.end()) {
        Error(oPointer, "missing \"fields\": the values to override");
        continue;
      }
      entry.fields = &*fields;
      entry.pointer = JsonPointer(oPointer, "fields");
      if (entry.type) out.overrides.push_back(std::move(entry));
    }
  }

  // Takes the part names a component would make as children of its node.
  class NodeParts final : public PartBuilder {
   public:
    explicit NodeParts(Node& owner) : owner_(owner) {}
    bool Has(std::string_view name) const override { return owner_.Child(name) != nullptr; }
    SceneObject* Add(std::string_view name, std::string_view parent) override {
      auto it = parent.empty() ? added_.end() : added_.find(std::string(parent));
      Node& under = it == added_.end() ? owner_ : *it->second;
      auto& part = owner_.parts.emplace_back(std::make_unique<Node>());
      part->name = std::string(name);
      part->pointer = owner_.pointer;
      under.partChildren.push_back(part.get());
      added_[part->name] = part.get();
      return nullptr;
    }
    Component* AddComponent(std::string_view part, const ComponentType& type) override {
      auto it = added_.find(std::string(part));
      if (it == added_.end()) return nullptr;
      // Only looked up by type (references, overrides); never read or built.
      Node::ComponentSpec noted;
      noted.type = &type;
      noted.pointer = owner_.pointer;
      noted.sample = type.create();
      it->second->components.push_back(std::move(noted));
      return nullptr;
    }

   private:
    Node& owner_;
    std::unordered_map<std::string, Node*> added_;
  };

  // Reads a component's values only to learn its parts: every name is taken on trust and every
  // fault left to the real read that follows.
  class Unchecked final : public FieldReader {
   public:
    explicit Unchecked(const std::vector<std::string>* layers) : layers_(layers) {}
    void Error(const std::string&, std::string) override {}
    bool FindObject(std::string_view, Ref<SceneObject>&, std::string&) override { return true; }
    bool FindComponent(std::string_view, const ComponentRefType&, Component*&,
                       std::string&) override {
      return true;
    }
    bool FindTemplate(std::string_view, Ref<SceneObject>&, std::string&) override { return true; }
    bool FindAsset(std::string_view, std::string_view, std::shared_ptr<AssetRecord>&,
                   std::string&) override {
      return true;
    }
    const std::vector<std::string>* LayerNames() const override { return layers_; }

   private:
    const std::vector<std::string>* layers_;
  };

  void BuildNodeParts(Node& node) {
    for (auto& c : node.components) {
      if (!(c.type->hooks & kHookBuildParts)) continue;
      Component* sample = c.sample.get();
      Unchecked reader(context_.layers);
      ReadFields([sample](Fields& f) { sample->Reflect(f); }, c.type->name, *c.data, reader,
                 c.pointer, kComponentKeys);
      NodeParts parts(node);
      sample->OnBuildParts(parts);
    }
    for (Node& child : node.children) BuildNodeParts(child);
  }

  void ReadNodeFields(Node& node) {
    for (auto& c : node.components) {
      fieldPointer_ = c.pointer;
      Component* sample = c.sample.get();
      const bool read = ReadFields([sample](Fields& f) { sample->Reflect(f); }, c.type->name,
                                   *c.data, *this, c.pointer, kComponentKeys);
      // Values as a whole are judged only once every field read; overrides give only a part.
      if (auto* checked = dynamic_cast<const CheckedValues*>(sample); checked && read) {
        ReaderProblems sink(*this, c.pointer);
        checked->Validate(sink);
      }
      if (auto* placed = dynamic_cast<const CheckedPlacement*>(sample); placed && read) {
        PlacementNeeds needs(*this, node, c.type, c.pointer);
        placed->DeclareNeeds(needs);
      }
    }
    for (auto& o : node.overrides) {
      const std::string oPointer = o.pointer.substr(0, o.pointer.rfind('/'));
      std::string why;
      const Node* target = node.Find(o.path, why);
      if (!target) {
        Error(JsonPointer(oPointer, "path"),
              "no object " + Quoted(o.path) + " in instance " + Quoted(node.name) + ": " + why);
        continue;
      }
      bool found = false;
      for (const auto& c : target->Components()) found = found || c.type == o.type;
      if (!found) {
        Error(JsonPointer(oPointer, "type"),
              "object " + Quoted(o.path.empty() ? node.name : o.path) + " of instance " +
                  Quoted(node.name) + " has no " + o.type->name + " component");
        continue;
      }
      fieldPointer_ = o.pointer;
      std::unique_ptr<Component> sample = o.type->create();
      ReadFields([&sample](Fields& f) { sample->Reflect(f); }, o.type->name, *o.fields, *this,
                 o.pointer);
    }
    for (Node& child : node.children) ReadNodeFields(child);
  }

  // Answers what a component needs around it from the nodes as they will be built: a template
  // instance shows its template's objects, and an object counts as active unless data says not.
  class PlacementNeeds final : public CheckedPlacement::Needs {
   public:
    PlacementNeeds(Checker& checker, const Node& node, const ComponentType* type,
                   const std::string& pointer)
        : checker_(checker), node_(node), type_(type), pointer_(pointer) {}

    void AloneOnObject(std::string why) override {
      // Reported at the second and later ones, naming the first.
      for (const auto& other : node_.Components()) {
        if (&other.pointer == &pointer_) return;
        if (other.type != type_) continue;
        checker_.Error(pointer_, "expected one " + type_->name +
                                     " on this object, found another at " + other.pointer + " (" +
                                     why + ")");
        return;
      }
    }

    void OnObjectOrActiveChild(const ComponentRefType& type, std::string why) override {
      if (Carries(node_, type, true)) return;
      checker_.Error(pointer_, "expected " + type.TargetName() +
                                   " on this object or on an active child of it, found none (" +
                                   why + ")");
    }

    void InScene(const ComponentRefType& type, std::string why) override {
      if (checker_.file_.kind_ != Kind::Scene || checker_.file_.Holds(type)) return;
      checker_.Error(pointer_,
                     "expected " + type.TargetName() + " in this scene, found none (" + why + ")");
    }

   private:
    Checker& checker_;
    const Node& node_;
    const ComponentType* type_;
    const std::string& pointer_;
  };

  SceneFile& file_;
  const Context& context_;
  std::vector<Problem>& problems_;
  std::string& dependency_;
  std::string fieldPointer_;
};

bool SceneFile::Check(const Context& context, std::vector<Problem>& problems,
                      std::string& dependencyFailure) {
  roots_.clear();
  referencedTemplates_.clear();
  Checker checker(*this, context, problems, dependencyFailure);
  checker.Run();
  return checker.ok;
}

// ---- building ------------------------------------------------------------------------------

class SceneFile::Builder final : public FieldReader {
 public:
  Builder(Scene& scene, const Context& context) : scene_(scene), context_(context) {}

  // The file was checked, so nothing here fails; a miss (data changed under a prototype by
  // game code) leaves the reference none rather than stopping halfway.
  void Error(const std::string&, std::string) override {}

  bool FindObject(std::string_view path, Ref<SceneObject>& out, std::string&) override {
    out = Resolve(path);
    missed_ = missed_ || !out;
    return static_cast<bool>(out);
  }

  bool FindComponent(std::string_view path, const ComponentRefType& type, Component*& out,
                     std::string&) override {
    if (SceneObject* o = Resolve(path))
      for (Component* c : o->Components())
        if (type.Accepts(*c)) {
          out = c;
          return true;
        }
    missed_ = true;
    return false;
  }

  const std::vector<std::string>* LayerNames() const override { return context_.layers; }

  bool FindTemplate(std::string_view name, Ref<SceneObject>& out, std::string&) override {
    auto it = context_.templates->find(name);
    if (it == context_.templates->end()) return false;
    out = it->second.prototype;
    return true;
  }

  // Checked already; prototypes are built one after another, so a later one may be bare yet.
  bool FindTemplateWith(std::string_view name, const ComponentRefType&, Ref<SceneObject>& out,
                        std::string& why) override {
    return FindTemplate(name, out, why);
  }

  bool FindAsset(std::string_view type, std::string_view name, std::shared_ptr<AssetRecord>& out,
                 std::string&) override {
    if (context_.assets) out = context_.assets->Get(type, name);
    return out != nullptr;
  }

  void Run(const SceneFile& file, SceneObject* root) {
    for (const Node& node : file.roots_) roots_.push_back(&BuildNode(node, nullptr, root));
    std::vector<const Job*> missed;
    for (const Job& job : jobs_) {
      missed_ = false;
      Read(job);
      if (missed_) missed.push_back(&job);
    }
    // Parts from the values just read, then once more the fields that named something missing:
    // the check found every name, so those named parts.
    for (const Job& job : jobs_) {
      if (!job.skip || !(job.target->Type().hooks & kHookBuildParts)) continue;
      ObjectPartBuilder parts(job.target->Object());
      job.target->OnBuildParts(parts);
    }
    for (const Job* job : missed) Read(*job);
  }

 private:
  struct Job {
    Component* target;
    const json* data;
    std::string pointer;
    bool skip;
  };

  void Read(const Job& job) {
    Component* target = job.target;
    ReadFields([target](Fields& f) { target->Reflect(f); }, target->Type().name, *job.data, *this,
               job.pointer, job.skip ? kComponentKeys : std::vector<std::string_view>{});
  }

  SceneObject* Resolve(std::string_view path) const {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (SceneObject* root : roots_) {
      if (root->Name() != head) continue;
      if (slash == std::string_view::npos) return root;
      return root->Find(path.substr(slash + 1));
    }
    return nullptr;
  }

  SceneObject& BuildNode(const Node& node, SceneObject* parent, SceneObject* existing) {
    SceneObject* o = existing;
    if (!o && node.instanceOf && node.instanceOf->prototype) {
      o = &CloneObjectInBatch(*node.instanceOf->prototype, parent);
      o->SetName(node.name);
    }
    if (!o) o = &scene_.CreateObject(node.name, parent);
    if (node.position) o->SetLocalPosition(*node.position);
    if (node.rotation) o->SetLocalRotation(*node.rotation);
    if (node.scale) o->SetLocalScale(*node.scale);
    if (node.layer) o->SetLayer(*node.layer);
    if (node.active) o->SetActive(*node.active);
    for (const auto& entry : node.components) {
      Component& c = o->AddComponent(*entry.type);
      if (!entry.enabled) c.SetEnabled(false);
      jobs_.push_back({&c, entry.data, entry.pointer, true});
    }
    for (const Node& child : node.children) BuildNode(child, o, nullptr);
    for (const auto& override : node.overrides) {
      SceneObject* target = override.path.empty() ? o : o->Find(override.path);
      if (!target) continue;
      for (Component* c : target->Components())
        if (&c->Type() == override.type) {
          jobs_.push_back({c, override.fields, override.pointer, false});
          break;
        }
    }
    return *o;
  }

  Scene& scene_;
  const Context& context_;
  std::vector<SceneObject*> roots_;
  std::vector<Job> jobs_;
  bool missed_ = false;
};

void SceneFile::Build(Scene& scene, const Context& context, SceneObject* root) const {
  Builder builder(scene, context);
  builder.Run(*this, root);
}

}  // namespace sky
