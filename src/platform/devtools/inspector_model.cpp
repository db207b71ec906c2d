/*
 * Holds the selection and the list of edited fields, and carries edits between live components and
 * the scene file. Select picks an object, Edit changes a component at once and marks the field,
 * and Save later reads the marked fields' live values and patches only those spans of the file's
 * text, so the rest keeps its layout. Marks hold an object reference, a component index and a
 * field name, but no value. Save works on a copy of the text and replaces the file only after the
 * result has passed the loader's check.
 */
#include "platform/devtools/inspector_model.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/data/assets.h"
#include "platform/data/field_edit.h"
#include "platform/devtools/json_span.h"
#include "platform/scene/component_type.h"
#include "platform/scene/scene.h"

namespace sky {

namespace {

// The fields a component lists, with their types, in order.
class FieldCollector final : public Fields {
 public:
  // Type and value are pointers, the latter into the component itself, so entries must be used
  // while that component is alive.
  struct Entry {
    std::string name;
    const FieldType* type;
    const void* value;
  };
  std::vector<Entry> entries;

 protected:
  // Only notes where the field lives; nothing is read or changed until a caller passes the pointer
  // to the type's Write.
  void Field(std::string_view name, const FieldType& type, void* value, const Limits&) override {
    entries.push_back({std::string(name), &type, value});
  }
};

// Lists a parent before its children, depth first, so the flat list can be drawn as a tree from
// the depths alone.
void AddNodes(const SceneObject& o, int depth, std::vector<InspectorModel::Node>& out) {
  out.push_back({o.Path(), o.Name(), depth});
  for (const SceneObject* child : o.Children()) AddNodes(*child, depth + 1, out);
}

// The entry's name as the loader gives it: its "name", or the placed template's root name.
std::string EntryName(std::string_view text, const JsonSpan& entry, const Assets& assets) {
  // Parses the raw slice, quotes included, so that escapes are decoded before names are compared.
  // A missing entry or one that is not a string gives an empty name.
  auto scalar = [&](const JsonSpan* s) -> std::string {
    if (!s || s->kind != JsonSpan::Kind::Scalar) return {};
    const nlohmann::json v =
        nlohmann::json::parse(text.substr(s->begin, s->end - s->begin), nullptr, false);
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  if (const JsonSpan* name = entry.Member("name")) return scalar(name);
  const std::string tmpl = scalar(entry.Member("template"));
  const TemplateRef found = assets.FindTemplate(tmpl);
  return found.prototype ? found.prototype->Name() : tmpl;
}

bool ReadText(const std::filesystem::path& path, std::string& out) {
  // Binary mode keeps line endings as they are, so a save does not rewrite them throughout the
  // file.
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
  // With base /data, /data/scenes/a.json gives scenes/a.json and passes, while /data/../x gives
  // ../x and is refused. An empty result means the two paths have no relation, such as different
  // drives.
  const auto rel = full.lexically_relative(base);
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}

}  // namespace

InspectorModel::InspectorModel(sky::Scene& scene, Assets& assets,
                               std::function<std::string()> activeScene)
    : scene_(scene), assets_(assets), activeScene_(std::move(activeScene)) {}

std::vector<InspectorModel::Node> InspectorModel::Tree() const {
  std::vector<Node> out;
  // Two passes put the current scene's roots first and those kept from earlier scenes after them;
  // prototypes are left out of both.
  for (const bool kept : {false, true})
    for (const SceneObject* root : scene_.Roots())
      if (!root->IsPrototype() && root->IsKeptAlive() == kept) AddNodes(*root, 0, out);
  return out;
}

bool InspectorModel::Select(std::string_view path) {
  SceneObject* o = scene_.Find(path);
  // A failed selection also clears the previous one, so later edits cannot land on an object the
  // caller did not mean.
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
      // Points at the type's own name table, without a copy; it stays null for fields that are not
      // enums.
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
  // The mark is made only after the field accepted the value, so a refused edit never counts as
  // unsaved.
  if (!EditField(*list[static_cast<size_t>(component)], field, value, &assets_, error))
    return false;
  // One mark per field is enough however often it changes, since Save takes the value from the
  // component at that moment.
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
  // Marks whose object is gone have nothing left to read a value from, so they go first.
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
  // A copy, so the count in the final message still stands after the marks are erased from edits_.
  std::vector<EditMark> mine;
  for (const EditMark& m : edits_)
    if (m.object == o) mine.push_back(m);
  if (mine.empty()) {
    message = "nothing to save: " + o->Path() + " has no edits";
    return false;
  }

  const std::string relative = Assets::SceneFilePath(activeScene_());
  const std::filesystem::path dataDir = assets_.DataDir();
  const std::filesystem::path file = dataDir / relative;
  std::error_code ec;
  // Checked before any reading or writing, so a scene name containing ".." cannot lead the save
  // out of the data folder.
  if (!Inside(dataDir, file) || !std::filesystem::is_regular_file(file, ec)) {
    message = "not saved: " + relative + " is not a file inside the data folder";
    return false;
  }
  std::string text;
  if (!ReadText(file, text)) {
    message = "not saved: cannot read " + relative;
    return false;
  }
  JsonSpan doc;
  std::string error;
  if (!JsonSpan::Parse(text, doc, error) || doc.kind != JsonSpan::Kind::Object) {
    message = "not saved: " + relative + " cannot be read back (" + error + ")";
    return false;
  }

  // The object's entry: down the chain of names from the root, refusing template instances on
  // the way (their content lives in the template file).
  std::vector<const SceneObject*> chain;
  // Inserting at the front turns the walk up through the parents into root-first order: for a Lamp
  // under Gate under World the chain is World, Gate, Lamp. The object itself is last, so the chain
  // is never empty.
  for (const SceneObject* p = o; p; p = p->Parent()) chain.insert(chain.begin(), p);
  const JsonSpan* list = doc.Member("objects");
  const JsonSpan* entry = nullptr;
  // Each step searches the list found by the one before: "objects" for the root, then the matched
  // entry's "children". If there is no such list, the next step finds no entry and the save stops.
  for (const SceneObject* step : chain) {
    entry = nullptr;
    if (list && list->kind == JsonSpan::Kind::Array)
      for (const JsonSpan& item : list->items)
        if (item.kind == JsonSpan::Kind::Object && EntryName(text, item, assets_) == step->Name()) {
          entry = &item;
          break;
        }
    if (!entry) {
      message = "not saved: " + relative + " does not list " + step->Path() + " (made at run time)";
      return false;
    }
    if (entry->Member("template")) {
      message = "not saved: " + step->Path() +
                " is an instance of a template; edit the template's file or the instance's "
                "overrides by hand";
      return false;
    }
    list = entry->Member("children");
  }

  // The component's entry: the n-th of its type, as the loader adds them in order.
  struct Change {
    size_t begin, end;
    std::string with;
  };
  std::vector<Change> changes;
  const JsonSpan* components = entry->Member("components");
  // Every mark must find its place before the text is touched; one that does not ends the save
  // with the file unchanged.
  for (const EditMark& m : mine) {
    const auto live = o->Components();
    Component& c = *live[static_cast<size_t>(m.component)];
    int ordinal = 0;
    // Counts earlier components of the same type. For types A, B, A and index 2 the ordinal is 1.
    for (int i = 0; i < m.component; ++i)
      if (&live[static_cast<size_t>(i)]->Type() == &c.Type()) ++ordinal;
    const JsonSpan* target = nullptr;
    if (components && components->kind == JsonSpan::Kind::Array)
      for (const JsonSpan& item : components->items) {
        const JsonSpan* type = item.Member("type");
        if (!type) continue;
        const nlohmann::json name = nlohmann::json::parse(
            text.substr(type->begin, type->end - type->begin), nullptr, false);
        // The ordinal drops only on a matching type, because && skips the decrement otherwise.
        // Starting at 1, the first A lowers it to 0 and the second A is taken.
        if (name == c.Type().name && ordinal-- == 0) {
          target = &item;
          break;
        }
      }
    if (!target) {
      message = "not saved: " + relative + " lists no " + c.Type().name + " on " + o->Path() +
                " (added at run time)";
      return false;
    }
    nlohmann::json value;
    FieldCollector fields;
    c.Reflect(fields);
    for (const FieldCollector::Entry& e : fields.entries)
      if (e.name == m.field) value = e.type->Write(e.value);
    if (const JsonSpan* old = target->Member(m.field)) {
      const std::string_view was(text.data() + old->begin, old->end - old->begin);
      // Only the span is recorded here. Editing the text now would shift the offsets of the parsed
      // document and could invalidate the view of the old value.
      changes.push_back(
          {old->begin, old->end, FormatJsonLike(value, was, LineIndent(text, old->begin))});
    } else {
      // A field the file left at its default goes after the component's last member, laid out
      // like it.
      const JsonSpan& last = target->items.back();
      const std::string_view body(text.data() + target->begin, target->end - target->begin);
      const bool multiline = body.find('\n') != std::string_view::npos;
      const size_t indent = LineIndent(text, last.begin);
      // A component on one line gets the field after a comma and space: {"type": "A", "x": 2} with
      // y set to 1 becomes {"type": "A", "x": 2, "y": 1}. One spread over lines gets a new line at
      // the last member's indent.
      const std::string sep = multiline ? ",\n" + std::string(indent, ' ') : ", ";
      const std::string_view was(text.data() + last.begin, last.end - last.begin);
      // An empty range makes this an insertion. The separator comes first, so several new fields
      // at the same spot stay valid JSON in whichever order they are inserted.
      changes.push_back({last.end, last.end,
                         sep + nlohmann::json(m.field).dump() + ": " +
                             FormatJsonLike(value, multiline ? was : "", indent)});
    }
  }
  // Working from the end of the text backwards keeps the remaining offsets true: with changes at
  // 40 and 90, replacing the one at 90 first leaves everything before it in place.
  std::sort(changes.begin(), changes.end(),
            [](const Change& a, const Change& b) { return a.begin > b.begin; });
  for (const Change& ch : changes) text.replace(ch.begin, ch.end - ch.begin, ch.with);

  // The new text goes to a file beside the scene, is checked as a scene there, then replaces it
  // in one rename; any failure leaves the scene file as it was.
  const std::string tempRelative = relative + ".saving";
  const std::filesystem::path temp = dataDir / tempRelative;
  {
    // The enclosing block closes the stream before the loader reads the file and before it is
    // renamed. The flush makes a late write error, such as a full disk, show in the test below.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) {
      std::filesystem::remove(temp, ec);
      message = "not saved: cannot write " + tempRelative;
      return false;
    }
  }
  std::vector<Problem> problems;
  if (!assets_.PrepareFile(tempRelative, problems)) {
    std::filesystem::remove(temp, ec);
    message = "not saved: the result would not load";
    for (const Problem& p : problems) message += "; " + p.ToString();
    return false;
  }
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    message = "not saved: cannot replace " + relative;
    return false;
  }
  // Marks are cleared only once the rename has succeeded, so a failed save can be tried again;
  // other objects' marks remain.
  std::erase_if(edits_, [&](const EditMark& m) { return m.object == o; });
  message = "saved " + std::to_string(mine.size()) + (mine.size() == 1 ? " field" : " fields") +
            " of " + o->Path() + " to " + relative;
  return true;
}

}  // namespace sky
