// A field that names a data asset: data gives the record's name (or null), the game gets the
// loaded record, shared with every other field naming it. An unknown name is a load error at the
// field.
#pragma once

#include <memory>
#include <string>

#include "engine/data/asset_record.h"
#include "engine/data/field_types.h"

namespace sky {

template <class T>
struct AssetRef {
  std::string name;
  std::shared_ptr<const T> record;

  // A reference to a record made in code.
  static AssetRef Of(std::shared_ptr<const T> record) {
    AssetRef ref;
    if (record) ref.name = record->AssetName();
    ref.record = std::move(record);
    return ref;
  }

  const T* Get() const { return record.get(); }
  const T* operator->() const { return record.get(); }
  const T& operator*() const { return *record; }
  explicit operator bool() const { return record != nullptr; }
  // While data is only checked, records are not resolved: names are what the data says.
  friend bool operator==(const AssetRef& a, const AssetRef& b) {
    return a.name == b.name && a.record == b.record;
  }
};

struct AssetRefFieldType : FieldType {
  virtual std::string TypeName() const = 0;
  // False when `record` is not of the referenced type.
  virtual bool Set(void* value, std::string name, std::shared_ptr<AssetRecord> record) const = 0;
  virtual const std::string& GetName(const void* value) const = 0;

  FieldKind Kind() const override { return FieldKind::Asset; }
  std::string Name() const override { return "AssetRef<" + TypeName() + ">"; }
  bool Read(const nlohmann::json& data, void* value, FieldReader& reader,
            const std::string& pointer) const override;
  nlohmann::json Write(const void* value) const override;
  // A clone shares the record: assets are not part of any subtree.
};

namespace detail {

template <class T>
requires std::is_base_of_v<AssetRecord, T>
struct FieldTypeFor<AssetRef<T>> {
  struct Type final : AssetRefFieldType {
    std::string TypeName() const override { return AssetTypeName(typeid(T)); }
    bool Set(void* value, std::string name, std::shared_ptr<AssetRecord> record) const override {
      auto& ref = *static_cast<AssetRef<T>*>(value);
      auto typed = std::dynamic_pointer_cast<const T>(record);
      if (!typed && record) return false;
      ref.name = std::move(name);
      ref.record = std::move(typed);
      return true;
    }
    const std::string& GetName(const void* value) const override {
      return static_cast<const AssetRef<T>*>(value)->name;
    }
    void Copy(const void* from, void* to) const override {
      *static_cast<AssetRef<T>*>(to) = *static_cast<const AssetRef<T>*>(from);
    }
  };
  static const FieldType& Get() {
    static const Type type;
    return type;
  }
};

}  // namespace detail
}  // namespace sky
