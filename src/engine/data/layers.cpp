#include "engine/data/layers.h"

#include <nlohmann/json.hpp>

#include "engine/data/field_types.h"

namespace sky {

using nlohmann::json;

namespace {
const std::string kNoName;

bool InRange(int layer) {
  return layer >= 0 && layer < Layers::kCount;
}
}  // namespace

Layers::Layers() : names_{"Default"} {
  collisions_.fill(0xFFFFFFFFu);
}

int Layers::NameToLayer(std::string_view name) const {
  if (name.empty()) return -1;
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& Layers::LayerToName(int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= names_.size()) return kNoName;
  return names_[static_cast<size_t>(layer)];
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) const {
  uint32_t mask = 0;
  for (std::string_view name : names)
    if (const int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
  return mask;
}

bool Layers::Collide(int a, int b) const {
  return InRange(a) && InRange(b) && (collisions_[static_cast<size_t>(a)] >> b) & 1u;
}

uint32_t Layers::CollisionMask(int layer) const {
  return InRange(layer) ? collisions_[static_cast<size_t>(layer)] : 0;
}

void Layers::SetName(int layer, std::string name) {
  if (!InRange(layer)) return;
  if (names_.size() <= static_cast<size_t>(layer)) names_.resize(static_cast<size_t>(layer) + 1);
  names_[static_cast<size_t>(layer)] = std::move(name);
}

void Layers::SetCollision(int a, int b, bool collide) {
  if (!InRange(a) || !InRange(b)) return;
  const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
  if (collide) {
    collisions_[ua] |= 1u << b;
    collisions_[ub] |= 1u << a;
  } else {
    collisions_[ua] &= ~(1u << b);
    collisions_[ub] &= ~(1u << a);
  }
}

std::optional<Layers> Layers::FromJson(const json& data, const std::string& file,
                                       std::vector<Problem>& problems) {
  const size_t before = problems.size();
  auto fail = [&](const std::string& pointer, std::string message) {
    problems.push_back({file, pointer, std::move(message)});
  };
  if (!data.is_object()) {
    fail("", "expected an object {\"layers\": [...], \"collisions\": {...}}, found " +
                 DescribeJson(data));
    return std::nullopt;
  }
  // "outlines" belongs to the renderer (render/layer_outlines.h), which reads and checks it.
  for (auto it = data.begin(); it != data.end(); ++it)
    if (it.key() != "layers" && it.key() != "collisions" && it.key() != "outlines")
      fail(JsonPointer("", it.key()),
           "unknown key \"" + it.key() + "\" (expected one of: layers, collisions, outlines)");

  Layers table;
  table.names_.clear();
  auto names = data.find("layers");
  if (names == data.end()) {
    fail("", "missing \"layers\": the layer names by number");
  } else if (!names->is_array()) {
    fail("/layers", "expected an array of layer names, found " + DescribeJson(*names));
  } else if (names->size() > static_cast<size_t>(kCount)) {
    fail("/layers", "expected at most 32 layer names, found " + std::to_string(names->size()));
  } else {
    for (size_t i = 0; i < names->size(); ++i) {
      const json& name = (*names)[i];
      const std::string pointer = JsonPointer("/layers", i);
      if (!name.is_string()) {
        fail(pointer, "expected a layer name or \"\", found " + DescribeJson(name));
        table.names_.emplace_back();
        continue;
      }
      const std::string& text = name.get_ref<const std::string&>();
      if (!text.empty() && table.NameToLayer(text) >= 0) {
        fail(pointer, "layer name " + DescribeJson(name) + " is used twice");
        table.names_.emplace_back();
        continue;
      }
      table.names_.push_back(text);
    }
  }
  // Trailing unnamed numbers carry nothing.
  while (!table.names_.empty() && table.names_.back().empty()) table.names_.pop_back();

  auto layerAt = [&](const json& name, const std::string& pointer) {
    const int layer = name.is_string() ? table.NameToLayer(name.get_ref<const std::string&>()) : -1;
    if (layer < 0) {
      std::string known;
      for (const std::string& n : table.names_)
        if (!n.empty()) known += (known.empty() ? "" : ", ") + n;
      fail(pointer, "expected a layer name (" + known + "), found " + DescribeJson(name));
    }
    return layer;
  };
  auto collisions = data.find("collisions");
  if (collisions != data.end()) {
    table.collisions_.fill(0);
    if (!collisions->is_object()) {
      fail("/collisions",
           "expected an object of layer name to layer names, found " + DescribeJson(*collisions));
    } else {
      for (auto it = collisions->begin(); it != collisions->end(); ++it) {
        const std::string pointer = JsonPointer("/collisions", it.key());
        const int layer = layerAt(json(it.key()), pointer);
        if (!it->is_array()) {
          fail(pointer, "expected an array of layer names, found " + DescribeJson(*it));
          continue;
        }
        for (size_t i = 0; i < it->size(); ++i) {
          const int other = layerAt((*it)[i], JsonPointer(pointer, i));
          if (layer >= 0 && other >= 0) table.SetCollision(layer, other, true);
        }
      }
    }
  }
  if (problems.size() != before) return std::nullopt;
  return table;
}

}  // namespace sky
