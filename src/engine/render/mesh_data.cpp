#include "engine/render/mesh_data.h"

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>

namespace sky {

namespace {
struct Entry {
  MeshLibrary::Builder builder;
  std::unique_ptr<MeshData> built;
};
std::map<std::string, Entry, std::less<>>& Entries() {
  static std::map<std::string, Entry, std::less<>> entries;
  return entries;
}
}  // namespace

bool MeshLibrary::Register(std::string_view name, Builder builder) {
  Entries()[std::string(name)] = Entry{builder, nullptr};
  return true;
}

bool MeshLibrary::Has(std::string_view name) {
  return Entries().find(name) != Entries().end();
}

std::vector<std::string> MeshLibrary::Names() {
  std::vector<std::string> names;
  for (const auto& [name, entry] : Entries()) names.push_back(name);
  return names;
}

const MeshData* MeshLibrary::Get(std::string_view name) {
  auto it = Entries().find(name);
  if (it == Entries().end()) return nullptr;
  if (!it->second.built) it->second.built = std::make_unique<MeshData>(it->second.builder());
  return it->second.built.get();
}

std::vector<Vertex> HullVertices(const MeshData& mesh) {
  std::vector<Vertex> hull = mesh.vertices;
  // Vertices sorted by position, so each run of one position is summed once.
  const auto before = [&](uint32_t a, uint32_t b) {
    const Vec3& p = hull[a].position;
    const Vec3& q = hull[b].position;
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    return p.z < q.z;
  };
  std::vector<uint32_t> order(hull.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), before);
  for (size_t first = 0; first < order.size();) {
    size_t last = first + 1;
    while (last < order.size() && hull[order[last]].position == hull[order[first]].position) ++last;
    Vec3 sum(0);
    for (size_t i = first; i < last; ++i) sum += Normalized(hull[order[i]].normal);
    const Vec3 shared = Normalized(sum);
    if (shared != Vec3(0))
      for (size_t i = first; i < last; ++i) hull[order[i]].normal = shared;
    first = last;
  }
  return hull;
}

}  // namespace sky
