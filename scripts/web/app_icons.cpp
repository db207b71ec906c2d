// The web app's home-screen icons, painted at build time from the game's own sprites: a sky
// backdrop, a mutant gate's badge and the success panel's star. Run by build.sh (under node).
//   app_icons OUTDIR    writes OUTDIR/icon-192.png and OUTDIR/icon-512.png
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/ui/sprite_library.h"
#include "engine/ui/sprite_raster.h"

namespace {

using sky::Color;
using sky::Rect;
using sky::SpritePixels;

// Everything that matters stays inside the middle 80%, the part a launcher's mask keeps.
SpritePixels Icon(int size) {
  SpritePixels icon(size, size);
  const float s = static_cast<float>(size);
  for (int y = 0; y < size; ++y) {
    const float t = static_cast<float>(y) / s;
    const Color sky{0.36f + 0.2f * t, 0.62f + 0.18f * t, 0.95f, 1};
    for (int x = 0; x < size; ++x) icon.Set(x, y, sky);
  }
  if (const sky::SpriteArt* badge = sky::SpriteLibrary::Art("Mutant1"))
    sky::SpriteRaster::Paint(*badge, Rect{{s * 0.2f, s * 0.24f}, {s * 0.8f, s * 0.84f}}, icon);
  if (const sky::SpriteArt* star = sky::SpriteLibrary::Art("Star"))
    sky::SpriteRaster::Paint(*star, Rect{{s * 0.54f, s * 0.16f}, {s * 0.8f, s * 0.42f}}, icon,
                             {1, 0.8f, 0.2f, 1});
  return icon;
}

bool Write(const SpritePixels& icon, const std::string& path) {
  std::vector<unsigned char> bytes(icon.pixels.size() * 4);
  auto byte = [](float v) {
    return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
  };
  for (size_t i = 0; i < icon.pixels.size(); ++i) {
    const Color& c = icon.pixels[i];
    bytes[i * 4] = byte(c.r);
    bytes[i * 4 + 1] = byte(c.g);
    bytes[i * 4 + 2] = byte(c.b);
    bytes[i * 4 + 3] = byte(c.a);
  }
  return stbi_write_png(path.c_str(), icon.width, icon.height, 4, bytes.data(), icon.width * 4) !=
         0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: app_icons OUTDIR\n");
    return 2;
  }
  if (!sky::SpriteLibrary::Has("Mutant1") || !sky::SpriteLibrary::Has("Star")) {
    std::fprintf(stderr, "app_icons: the game's sprites are not registered\n");
    return 1;
  }
  for (int size : {192, 512}) {
    const std::string path = std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png";
    if (!Write(Icon(size), path)) {
      std::fprintf(stderr, "app_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
