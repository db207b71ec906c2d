// What reading fields from data needs from its surroundings: where errors go and how the names
// that data uses for objects, components and templates become handles.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/data/checked_values.h"
#include "engine/fwd.h"
#include "engine/scene/handle.h"

namespace sky {

class AssetRecord;
struct ComponentRefType;

class FieldReader {
 public:
  virtual ~FieldReader() = default;

  // Reading goes on after an error, so one pass reports every problem of a file.
  virtual void Error(const std::string& pointer, std::string message) = 0;

  // Each returns false with `why` filled when the name means nothing. While data is only being
  // checked the targets do not exist yet, and `out` stays none.
  virtual bool FindObject(std::string_view path, Ref<SceneObject>& out, std::string& why) = 0;
  virtual bool FindComponent(std::string_view path, const ComponentRefType& type, Component*& out,
                             std::string& why) = 0;
  virtual bool FindTemplate(std::string_view name, Ref<SceneObject>& out, std::string& why) = 0;
  // The same, for a template whose root must carry a component `rootType` accepts. By default
  // the prototype found is looked at; with none (only checking) the name is enough.
  virtual bool FindTemplateWith(std::string_view name, const ComponentRefType& rootType,
                                Ref<SceneObject>& out, std::string& why);
  // A data asset of the registered record type `type` (assets/<type>/<name>.json). While data
  // is only being checked `out` may stay none.
  virtual bool FindAsset(std::string_view /*type*/, std::string_view /*name*/,
                         std::shared_ptr<AssetRecord>& /*out*/, std::string& why) {
    why = "no data assets are loaded here";
    return false;
  }
  // Layer names by number, for fields that name layers; null when the data has no layer table.
  virtual const std::vector<std::string>* LayerNames() const { return nullptr; }
};

// Hands a component's own value checks to a reader's errors, each field's pointer after
// `prefix` (where the component stands in the file; empty when the reader adds it itself).
class ReaderProblems final : public CheckedValues::Problems {
 public:
  explicit ReaderProblems(FieldReader& reader, std::string prefix = {})
      : reader_(reader), prefix_(std::move(prefix)) {}
  void Error(std::string_view fieldPointer, std::string message) override {
    reader_.Error(prefix_ + std::string(fieldPointer), std::move(message));
  }

 private:
  FieldReader& reader_;
  std::string prefix_;
};

}  // namespace sky
