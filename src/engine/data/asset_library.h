// The data assets of a data directory: one record per file assets/<TypeName>/<Name>.json, e.g.
// assets/PoolRecipe/Enemy.json holding {"startingPoolSize": 4, "poolType": "Dynamic", ...}.
// Records exist from Scan on, so templates and scenes can name them whatever order things load
// in; their fields are filled by Check and their template references by Resolve.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/asset_record.h"
#include "engine/data/problem.h"
#include "engine/data/scene_file.h"

namespace sky {

class AssetLibrary {
 public:
  AssetLibrary();
  ~AssetLibrary();
  AssetLibrary(AssetLibrary&&) noexcept;
  AssetLibrary& operator=(AssetLibrary&&) noexcept;

  // Finds every record file and makes its empty record; unknown type folders are problems.
  void Scan(const std::filesystem::path& dataDir, std::vector<Problem>& problems);
  // Reads and validates every record's fields; template names are checked against `templates`.
  void Check(const SceneFile::TemplateMap& templates, std::vector<Problem>& problems);
  // Once templates are built: points template fields at their prototypes. A record naming a
  // template that failed to load fails too.
  void Resolve(const SceneFile::TemplateMap& templates, std::vector<Problem>& problems);

  // False with `why` filled when there is no such record. A record that failed to load is
  // found, with `failure` set to its first problem.
  bool Find(std::string_view type, std::string_view name, std::shared_ptr<AssetRecord>& out,
            std::string& why, std::string* failure = nullptr) const;
  // The loaded record, or null when unknown or failed.
  std::shared_ptr<AssetRecord> Get(std::string_view type, std::string_view name) const;
  template <class T>
  std::shared_ptr<const T> Get(std::string_view name) const {
    return std::dynamic_pointer_cast<const T>(Get(AssetTypeName(typeid(T)), name));
  }

 private:
  struct Entry;
  class Reader;
  using TypeMap = std::map<std::string, std::map<std::string, Entry, std::less<>>, std::less<>>;
  std::unique_ptr<TypeMap> types_;
};

}  // namespace sky
