#include "engine/data/asset_library.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/data/field_types.h"
#include "engine/data/folder_listing.h"

namespace sky {

using nlohmann::json;

struct AssetLibrary::Entry {
  std::string file;  // relative to the data directory
  std::unique_ptr<json> data;
  std::shared_ptr<AssetRecord> record;
  std::string failure;  // the first problem that made it fail; empty while sound
};

namespace {
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  out += text;
  out += '"';
  return out;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out.empty() ? "none" : out;
}
}  // namespace

// Reads one record file. Records refer to templates and to other records, never to objects.
class AssetLibrary::Reader final : public FieldReader {
 public:
  Reader(const AssetLibrary& library, const SceneFile::TemplateMap& templates, Entry& entry,
         bool resolving, std::vector<Problem>& problems)
      : library_(library),
        templates_(templates),
        entry_(entry),
        resolving_(resolving),
        problems_(problems) {}

  void Error(const std::string& pointer, std::string message) override {
    problems_.push_back({entry_.file, pointer, std::move(message)});
    if (entry_.failure.empty()) entry_.failure = problems_.back().ToString();
  }
  bool FindObject(std::string_view, Ref<SceneObject>&, std::string& why) override {
    why = "a data asset cannot refer to scene objects";
    return false;
  }
  bool FindComponent(std::string_view, const ComponentRefType&, Component*&,
                     std::string& why) override {
    why = "a data asset cannot refer to components";
    return false;
  }
  bool FindTemplate(std::string_view name, Ref<SceneObject>& out, std::string& why) override {
    auto it = templates_.find(name);
    if (it == templates_.end()) {
      std::vector<std::string> known;
      for (const auto& [n, t] : templates_) known.push_back(n);
      why = "unknown template " + Quoted(name) + " (templates: " + Joined(known) + ")";
      return false;
    }
    if (!resolving_) return true;
    if (it->second.state != SceneFile::Template::State::Ok) {
      why = "template " + Quoted(name) + " failed to load (" + it->second.failure + ")";
      return false;
    }
    out = it->second.prototype;
    return true;
  }
  bool FindAsset(std::string_view type, std::string_view name, std::shared_ptr<AssetRecord>& out,
                 std::string& why) override {
    return library_.Find(type, name, out, why);
  }

 private:
  const AssetLibrary& library_;
  const SceneFile::TemplateMap& templates_;
  Entry& entry_;
  bool resolving_;
  std::vector<Problem>& problems_;
};

AssetLibrary::AssetLibrary() : types_(std::make_unique<TypeMap>()) {}
AssetLibrary::~AssetLibrary() = default;
AssetLibrary::AssetLibrary(AssetLibrary&&) noexcept = default;
AssetLibrary& AssetLibrary::operator=(AssetLibrary&&) noexcept = default;

void AssetLibrary::Scan(const std::filesystem::path& dataDir, std::vector<Problem>& problems) {
  types_->clear();
  for (const FolderEntry& folder : ListFolder(dataDir / "assets", "assets", problems)) {
    const std::string typeName = folder.path.filename().string();
    const std::string relative = "assets/" + typeName;
    if (!folder.directory) {
      if (folder.path.extension() == ".json")
        problems.push_back({relative, "",
                            "a data asset belongs in assets/<TypeName>/<Name>.json (types: " +
                                Joined(AssetTypes::Names()) + ")"});
      continue;
    }
    const AssetType* type = AssetTypes::Find(typeName);
    if (!type) {
      problems.push_back({relative, "",
                          "unknown asset type " + Quoted(typeName) +
                              " (types: " + Joined(AssetTypes::Names()) + ")"});
      continue;
    }
    auto& records = (*types_)[typeName];
    for (const FolderEntry& file : ListFolder(folder.path, relative, problems)) {
      if (file.directory || file.path.extension() != ".json") continue;
      const std::filesystem::path& path = file.path;
      Entry entry;
      entry.file = relative + "/" + path.filename().string();
      const size_t before = problems.size();
      entry.data = SceneFile::ReadJson(path, entry.file, problems);
      if (!entry.data)
        entry.failure = before < problems.size() ? problems[before].ToString() : entry.file;
      entry.record = type->create();
      entry.record->SetAssetName(path.stem().string());
      records.emplace(path.stem().string(), std::move(entry));
    }
  }
}

void AssetLibrary::Check(const SceneFile::TemplateMap& templates, std::vector<Problem>& problems) {
  for (auto& [typeName, records] : *types_) {
    for (auto& [name, entry] : records) {
      if (!entry.data) continue;
      Reader reader(*this, templates, entry, false, problems);
      AssetRecord* record = entry.record.get();
      if (!ReadFields([record](Fields& f) { record->Reflect(f); }, typeName, *entry.data, reader,
                      ""))
        continue;
      ReaderProblems sink(reader);
      record->Validate(sink);
    }
  }
}

void AssetLibrary::Resolve(const SceneFile::TemplateMap& templates,
                           std::vector<Problem>& problems) {
  for (auto& [typeName, records] : *types_) {
    for (auto& [name, entry] : records) {
      if (!entry.data || !entry.failure.empty()) continue;
      Reader reader(*this, templates, entry, true, problems);
      AssetRecord* record = entry.record.get();
      ReadFields([record](Fields& f) { record->Reflect(f); }, typeName, *entry.data, reader, "");
    }
  }
}

bool AssetLibrary::Find(std::string_view type, std::string_view name,
                        std::shared_ptr<AssetRecord>& out, std::string& why,
                        std::string* failure) const {
  auto t = types_->find(type);
  if (!AssetTypes::Find(type)) {
    why = "unknown asset type " + Quoted(type);
    return false;
  }
  const Entry* entry = nullptr;
  if (t != types_->end()) {
    auto it = t->second.find(name);
    if (it != t->second.end()) entry = &it->second;
  }
  if (!entry) {
    std::vector<std::string> known;
    if (t != types_->end())
      for (const auto& [n, e] : t->second) known.push_back(n);
    why = "unknown " + std::string(type) + " " + Quoted(name) + " (no file assets/" +
          std::string(type) + "/" + std::string(name) + ".json; " + std::string(type) +
          " assets: " + Joined(known) + ")";
    return false;
  }
  out = entry->record;
  if (failure) *failure = entry->failure;
  return true;
}

std::shared_ptr<AssetRecord> AssetLibrary::Get(std::string_view type, std::string_view name) const {
  std::shared_ptr<AssetRecord> out;
  std::string why, failure;
  if (!Find(type, name, out, why, &failure) || !failure.empty()) return nullptr;
  return out;
}

}  // namespace sky
