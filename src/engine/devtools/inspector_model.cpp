#include "engine/devtools/inspector_model.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "engine/data/assets.h"
#include "engine/data/field_edit.h"
#include "engine/devtools/json_span.h"
#include "engine/scene/component_type.h"
#include "engine/scene/scene.h"

namespace sky {

namespace {

// The fields a component lists, with their types, in order.
class FieldCollector final : public Fields {
 public:
  struct Entry {
    std::string name;
    const FieldType* type;
    const void* value;
  };
  std::vector<Entry> entries;

 protected:
  void Field(std::string_view name, const FieldType& type, void* value, const Limits&) override {
    entries.push_back({std::string(name), &type, value});
  }
};

void AddNodes(const SceneObject& o, int depth, std::vector<InspectorModel::Node>& out) {
  out.push_back({o.Path(), o.Name(), depth});
  for (const SceneObject* child : o.Children()) AddNodes(*child, depth + 1, out);
}

// The string a scalar span holds; none when it is absent or not a string.
std::optional<std::string> StringAt(std::string_view text, const JsonSpan* s) {
  if (!s || s->kind != JsonSpan::Kind::Scalar) return std::nullopt;
  const nlohmann::json v =
      nlohmann::json::parse(text.substr(s->begin, s->end - s->begin), nullptr, false);
  if (!v.is_string()) return std::nullopt;
  return v.get<std::string>();
}

std::string ScalarString(std::string_view text, const JsonSpan* s) {
  return StringAt(text, s).value_or("");
}

// The entry's name as the loader gives it: its "name", or the placed template's root name.
std::string EntryName(std::string_view text, const JsonSpan& entry, const Assets& assets) {
  if (const JsonSpan* name = entry.Member("name")) return ScalarString(text, name);
  const std::string tmpl = ScalarString(text, entry.Member("template"));
  const TemplateRef found = assets.FindTemplate(tmpl);
  return found.prototype ? found.prototype->Name() : tmpl;
}

using Members = std::vector<std::pair<std::string, nlohmann::json>>;

// Text replacing [begin, end) of the file.
struct Change {
  size_t begin, end;
  std::string with;
};

bool Multiline(std::string_view text, const JsonSpan& s) {
  return text.substr(s.begin, s.end - s.begin).find('\n') != std::string_view::npos;
}

// Fields the file left out, added after the object's last member and laid out like it.
Change AddMembers(std::string_view text, const JsonSpan& into, const Members& members) {
  std::string with;
  if (into.items.empty()) {
    for (const auto& [key, value] : members)
      with += (with.empty() ? "" : ", ") + nlohmann::json(key).dump() + ": " +
              FormatJsonLike(value, "", 0);
    return {into.begin, into.end, "{" + with + "}"};
  }
  const JsonSpan& last = into.items.back();
  const bool multiline = Multiline(text, into);
  const size_t indent = LineIndent(text, last.begin);
  const std::string sep = multiline ? ",\n" + std::string(indent, ' ') : ", ";
  const std::string_view was = text.substr(last.begin, last.end - last.begin);
  for (const auto& [key, value] : members)
    with += sep + nlohmann::json(key).dump() + ": " +
            FormatJsonLike(value, multiline ? was : "", indent);
  return {last.end, last.end, with};
}

// A new object laid out like `sibling` beside it: on one line, or one member a line at the
// sibling's indents when it spans lines.
std::string ObjectLike(std::string_view text, const JsonSpan* sibling, const Members& members) {
  std::string out = "{";
  if (!sibling || sibling->items.empty() || !Multiline(text, *sibling)) {
    for (size_t i = 0; i < members.size(); ++i)
      out += (i ? ", " : "") + nlohmann::json(members[i].first).dump() + ": " +
             FormatJsonLike(members[i].second, "", 0);
    return out + "}";
  }
  const size_t inner = LineIndent(text, sibling->items.front().begin);
  for (size_t i = 0; i < members.size(); ++i) {
    const JsonSpan* like = sibling->Member(members[i].first);
    const std::string_view was = like ? text.substr(like->begin, like->end - like->begin) : "";
    out += (i ? ",\n" : "\n") + std::string(inner, ' ') + nlohmann::json(members[i].first).dump() +
           ": " + FormatJsonLike(members[i].second, was, inner);
  }
  return out + "\n" + std::string(LineIndent(text, sibling->end - 1), ' ') + "}";
}

bool ReadText(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return static_cast<bool>(in) || in.eof();
}

// Whether `path` names a file inside `dir` once links and ".." are resolved.
bool Inside(const std::filesystem::path& dir, const std::filesystem::path& path) {
  std::error_code ec;
  const auto base = std::filesystem::weakly_canonical(dir, ec);
  if (ec) return false;
  const auto full = std::filesystem::weakly_canonical(path, ec);
  if (ec) return false;
  const auto rel = full.lexically_relative(base);
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}

// Appends `field` to the group of `key`, a new group when there is none yet.
template <class Groups, class Key>
void AddToGroup(Groups& groups, const Key& key, const std::string& field,
                const nlohmann::json& value) {
  auto it =
      std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
  if (it == groups.end()) it = groups.insert(groups.end(), {key, Members{}});
  it->second.emplace_back(field, value);
}

// One save of one object's edits into its scene file, step by step. A step that refuses says
// why in `message` and leaves the file as it was.
class SceneEdit {
 public:
  SceneEdit(Assets& assets, SceneObject& object, std::string& message)
      : assets_(assets), o_(object), message_(message) {}

  // Reads and parses the scene file at `relative` inside the data folder.
  bool ReadFile(const std::string& relative) {
    relative_ = relative;
    dataDir_ = assets_.DataDir();
    file_ = dataDir_ / relative_;
    std::error_code ec;
    if (!Inside(dataDir_, file_) || !std::filesystem::is_regular_file(file_, ec)) {
      message_ = "not saved: " + relative_ + " is not a file inside the data folder";
      return false;
    }
    if (!ReadText(file_, text_)) {
      message_ = "not saved: cannot read " + relative_;
      return false;
    }
    std::string error;
    if (!JsonSpan::Parse(text_, doc_, error) || doc_.kind != JsonSpan::Kind::Object) {
      message_ = "not saved: " + relative_ + " cannot be read back (" + error + ")";
      return false;
    }
    return true;
  }

  // The object's entry: down the chain of names from the root. Below a template instance the
  // next object is either the template's (its values then go into the instance's overrides) or
  // one that the instance's own "children" add.
  bool FindEntry() {
    std::vector<const SceneObject*> chain;
    for (const SceneObject* p = &o_; p; p = p->Parent()) chain.insert(chain.begin(), p);
    const JsonSpan* list = doc_.Member("objects");
    for (size_t k = 0; k < chain.size() && !original_; ++k) {
      const SceneObject* step = chain[k];
      const JsonSpan* entry = nullptr;
      if (list && list->kind == JsonSpan::Kind::Array)
        for (const JsonSpan& item : list->items)
          if (item.kind == JsonSpan::Kind::Object &&
              EntryName(text_, item, assets_) == step->Name()) {
            entry = &item;
            break;
          }
      if (!entry) {
        message_ =
            "not saved: " + relative_ + " does not list " + step->Path() + " (made at run time)";
        return false;
      }
      list = entry->Member("children");
      if (!entry->Member("template")) {
        if (k + 1 == chain.size()) plain_ = entry;
        continue;
      }
      instances_.push_back({entry, step});
      tmpl_ = ScalarString(text_, entry->Member("template"));
      const SceneObject* proto = assets_.FindTemplate(tmpl_).Prototype();
      if (!proto) {
        message_ = "not saved: template " + tmpl_ + " of " + step->Path() + " is not loaded";
        return false;
      }
      // The copy holds the template's children before the instance's additions and a path takes
      // the first of a name, as the loader's do.
      if (k + 1 < chain.size() && !proto->Find(chain[k + 1]->Name())) continue;
      for (size_t i = k + 1; i < chain.size(); ++i)
        overridePath_ += (i > k + 1 ? "/" : "") + chain[i]->Name();
      original_ = proto->Find(overridePath_);
      if (!original_) {
        message_ =
            "not saved: " + o_.Path() + " is not part of template " + tmpl_ + " (made at run time)";
        return false;
      }
    }
    return true;
  }

  // The places a load takes the fields of `c` (the `ordinal`th of its type on the object) from,
  // in the order it applies them: the object's own component entry, then the overrides that
  // reach the component, innermost instance first. False when the file cannot hold its edits.
  bool FindWriters(Component& c, int ordinal, std::vector<const JsonSpan*>& writers) {
    if (plain_) {
      const JsonSpan* components = plain_->Member("components");
      int seen = 0;
      if (components && components->kind == JsonSpan::Kind::Array)
        for (const JsonSpan& item : components->items)
          if (ScalarString(text_, item.Member("type")) == c.Type().name && seen++ == ordinal) {
            writers.push_back(&item);
            break;
          }
      if (writers.empty()) {
        message_ = "not saved: " + relative_ + " lists no " + c.Type().name + " on " + o_.Path() +
                   " (added at run time)";
        return false;
      }
    } else {
      if (ordinal > 0) {
        message_ = "not saved: the edit is on " + c.Type().name + " #" +
                   std::to_string(ordinal + 1) + " of " + o_.Path() + ", and an override of " +
                   instances_.back().object->Path() + " reaches only the first " + c.Type().name;
        return false;
      }
      const auto kept = original_->Components();
      if (std::none_of(kept.begin(), kept.end(),
                       [&](const Component* k) { return &k->Type() == &c.Type(); })) {
        message_ = "not saved: template " + tmpl_ + " has no " + c.Type().name + " on " +
                   o_.Path() + " (added at run time)";
        return false;
      }
    }
    if (ordinal == 0)
      for (auto in = instances_.rbegin(); in != instances_.rend(); ++in) {
        const JsonSpan* overrides = in->entry->Member("overrides");
        if (!overrides || overrides->kind != JsonSpan::Kind::Array) continue;
        for (const JsonSpan& item : overrides->items) {
          const JsonSpan* fields = item.Member("fields");
          const ComponentType* type =
              ComponentTypes::Find(ScalarString(text_, item.Member("type")));
          const JsonSpan* path = item.Member("path");
          const std::optional<std::string> at = path ? StringAt(text_, path) : "";
          if (fields && fields->kind == JsonSpan::Kind::Object && type == &c.Type() && at &&
              in->object->Find(*at) == &o_)
            writers.push_back(fields);
        }
      }
    return true;
  }

  // One edited field: the last place holding it decides, so that is the one rewritten; a field
  // no place holds is added where the first place (or else a new override) would set it.
  bool PlanField(int component, const std::string& field) {
    const auto live = o_.Components();
    Component& c = *live[static_cast<size_t>(component)];
    int ordinal = 0;
    for (int i = 0; i < component; ++i)
      if (&live[static_cast<size_t>(i)]->Type() == &c.Type()) ++ordinal;
    std::vector<const JsonSpan*> writers;
    if (!FindWriters(c, ordinal, writers)) return false;

    nlohmann::json value;
    FieldCollector fields;
    c.Reflect(fields);
    for (const FieldCollector::Entry& e : fields.entries)
      if (e.name == field) value = e.type->Write(e.value);
    const JsonSpan* old = nullptr;
    for (const JsonSpan* w : writers)
      if (const JsonSpan* v = w->Member(field)) old = v;
    const bool intoEntry = plain_ && (!old || old == writers.front()->Member(field));
    overridden_ = overridden_ || !intoEntry;
    if (old) {
      const std::string_view was(text_.data() + old->begin, old->end - old->begin);
      changes_.push_back(
          {old->begin, old->end, FormatJsonLike(value, was, LineIndent(text_, old->begin))});
    } else if (!writers.empty()) {
      AddToGroup(added_, writers.front(), field, value);
    } else {
      AddToGroup(newOverrides_, c.Type().name, field, value);
    }
    return true;
  }

  // The fields no place holds yet: new members of the entries the file has, else new overrides
  // on the innermost instance, after its last one or in a new list.
  bool PlanAdditions() {
    for (const auto& [into, members] : added_)
      changes_.push_back(AddMembers(text_, *into, members));
    if (!newOverrides_.empty()) {
      const JsonSpan& entry = *instances_.back().entry;
      const JsonSpan* overrides = entry.Member("overrides");
      if (overrides && overrides->kind != JsonSpan::Kind::Array) {
        message_ = "not saved: the overrides of " + instances_.back().object->Path() + " in " +
                   relative_ + " are not a list";
        return false;
      }
      const JsonSpan* sibling =
          overrides && !overrides->items.empty() ? &overrides->items.back() : nullptr;
      std::vector<std::string> items;
      for (const auto& [type, members] : newOverrides_) {
        nlohmann::json values = nlohmann::json::object();
        for (const auto& [field, value] : members) values[field] = value;
        items.push_back(ObjectLike(text_, sibling,
                                   {{"path", overridePath_}, {"type", type}, {"fields", values}}));
      }
      if (sibling) {
        const std::string sep = Multiline(text_, *overrides)
                                    ? ",\n" + std::string(LineIndent(text_, sibling->begin), ' ')
                                    : ", ";
        std::string with;
        for (const std::string& item : items) with += sep + item;
        changes_.push_back({sibling->end, sibling->end, with});
      } else {
        std::string array = "[";
        for (size_t i = 0; i < items.size(); ++i) array += (i ? ", " : "") + items[i];
        array += "]";
        if (overrides) {
          changes_.push_back({overrides->begin, overrides->end, array});
        } else {
          // A new "overrides" goes where the loader's key order has it, before the instance's own
          // children, laid out like the member it follows.
          size_t after = entry.items.size() - 1;
          for (size_t i = 1; i < entry.keys.size(); ++i)
            if (entry.keys[i] == "children") after = i - 1;
          const JsonSpan& anchor = entry.items[after];
          const std::string sep = Multiline(text_, entry)
                                      ? ",\n" + std::string(LineIndent(text_, anchor.begin), ' ')
                                      : ", ";
          changes_.push_back({anchor.end, anchor.end, sep + "\"overrides\": " + array});
        }
      }
    }
    return true;
  }

  void ApplyChanges() {
    std::sort(changes_.begin(), changes_.end(),
              [](const Change& a, const Change& b) { return a.begin > b.begin; });
    for (const Change& ch : changes_) text_.replace(ch.begin, ch.end - ch.begin, ch.with);
  }

  // The new text goes to a file beside the scene, is checked as a scene there, then replaces it
  // in one rename; any failure leaves the scene file as it was.
  bool WriteChecked() {
    std::error_code ec;
    const std::string tempRelative = relative_ + ".saving";
    const std::filesystem::path temp = dataDir_ / tempRelative;
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << text_;
      out.flush();
      if (!out) {
        std::filesystem::remove(temp, ec);
        message_ = "not saved: cannot write " + tempRelative;
        return false;
      }
    }
    std::vector<Problem> problems;
    if (!assets_.PrepareFile(tempRelative, problems)) {
      std::filesystem::remove(temp, ec);
      message_ = "not saved: the result would not load";
      for (const Problem& p : problems) message_ += "; " + p.ToString();
      return false;
    }
    std::filesystem::rename(temp, file_, ec);
    if (ec) {
      std::filesystem::remove(temp, ec);
      message_ = "not saved: cannot replace " + relative_;
      return false;
    }
    return true;
  }

  const std::string& Relative() const { return relative_; }
  bool Overridden() const { return overridden_; }

 private:
  struct Instance {
    const JsonSpan* entry;
    const SceneObject* object;
  };

  Assets& assets_;
  SceneObject& o_;
  std::string& message_;
  std::string relative_;
  std::filesystem::path dataDir_, file_;
  std::string text_;
  JsonSpan doc_;
  std::vector<Instance> instances_;
  const JsonSpan* plain_ = nullptr;        // o's entry, when the file lists it as an object
  const SceneObject* original_ = nullptr;  // else o's original in the innermost template
  std::string overridePath_;               // and the path to o from that instance
  std::string tmpl_;
  std::vector<Change> changes_;
  std::vector<std::pair<const JsonSpan*, Members>> added_;     // into objects the file has
  std::vector<std::pair<std::string, Members>> newOverrides_;  // by type, on the innermost
  bool overridden_ = false;  // some value went into an instance's overrides
};

}  // namespace

InspectorModel::InspectorModel(sky::Scene& scene, Assets& assets,
                               std::function<std::string()> activeScene)
    : scene_(scene), assets_(assets), activeScene_(std::move(activeScene)) {}

std::vector<InspectorModel::Node> InspectorModel::Tree() const {
  std::vector<Node> out;
  for (const bool kept : {false, true})
    for (const SceneObject* root : scene_.Roots())
      if (!root->IsPrototype() && root->IsKeptAlive() == kept) AddNodes(*root, 0, out);
  return out;
}

bool InspectorModel::Select(std::string_view path) {
  SceneObject* o = scene_.Find(path);
  selected_ = o && !o->IsPrototype() ? o : nullptr;
  return selected_ != nullptr;
}

std::vector<InspectorModel::Field> InspectorModel::Fields() const {
  std::vector<Field> out;
  const SceneObject* o = Selected();
  if (!o) return out;
  int index = 0;
  for (Component* c : o->Components()) {
    FieldCollector fields;
    c->Reflect(fields);
    for (const FieldCollector::Entry& e : fields.entries) {
      Field f;
      f.component = index;
      f.componentType = c->Type().name;
      f.name = e.name;
      f.kind = e.type->Kind();
      f.typeName = e.type->Name();
      f.value = e.type->Write(e.value);
      if (const auto* en = dynamic_cast<const EnumFieldType*>(e.type)) f.enumNames = &en->names;
      out.push_back(std::move(f));
    }
    ++index;
  }
  return out;
}

bool InspectorModel::Edit(int component, std::string_view field, const nlohmann::json& value,
                          std::string& error) {
  SceneObject* o = Selected();
  if (!o) {
    error = "no object selected";
    return false;
  }
  const auto list = o->Components();
  if (component < 0 || static_cast<size_t>(component) >= list.size()) {
    error = "no component " + std::to_string(component) + " on " + o->Path();
    return false;
  }
  if (!EditField(*list[static_cast<size_t>(component)], field, value, &assets_, error))
    return false;
  const bool marked = std::any_of(edits_.begin(), edits_.end(), [&](const EditMark& m) {
    return m.object == o && m.component == component && m.field == field;
  });
  if (!marked) edits_.push_back({Ref<SceneObject>(o), component, std::string(field)});
  return true;
}

bool InspectorModel::Unsaved() const {
  const SceneObject* o = Selected();
  return o && std::any_of(edits_.begin(), edits_.end(),
                          [&](const EditMark& m) { return m.object == o; });
}

bool InspectorModel::Save(std::string& message) {
  std::erase_if(edits_, [](const EditMark& m) { return !m.object; });
  SceneObject* o = Selected();
  if (!o) {
    message = "no object selected";
    return false;
  }
  if (o->IsKeptAlive()) {
    message = o->Path() + " was kept from an earlier scene; it is not in this scene's file";
    return false;
  }
  std::vector<EditMark> mine;
  for (const EditMark& m : edits_)
    if (m.object == o) mine.push_back(m);
  if (mine.empty()) {
    message = "nothing to save: " + o->Path() + " has no edits";
    return false;
  }

  SceneEdit edit(assets_, *o, message);
  if (!edit.ReadFile(Assets::SceneFilePath(activeScene_())) || !edit.FindEntry()) return false;
  for (const EditMark& m : mine)
    if (!edit.PlanField(m.component, m.field)) return false;
  if (!edit.PlanAdditions()) return false;
  edit.ApplyChanges();
  if (!edit.WriteChecked()) return false;

  std::erase_if(edits_, [&](const EditMark& m) { return m.object == o; });
  message = "saved " + std::to_string(mine.size()) + (mine.size() == 1 ? " field" : " fields") +
            " of " + o->Path() + " to " + edit.Relative() +
            (edit.Overridden() ? " (as instance overrides)" : "");
  return true;
}

}  // namespace sky
