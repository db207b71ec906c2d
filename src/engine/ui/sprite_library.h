// Named sprites: the built-in shapes, and pictures the game draws in code, as shapes (SpriteArt)
// or as pixels for a texture (SpritePixels), registered from static initialisers. Data names a
// sprite (sprite.h); the painter finds it here. Names exist in headless runs too, so data checks
// can tell a missing sprite.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/sprite_art.h"
#include "engine/ui/sprite_pixels.h"

namespace sky {

// The shapes the painter draws itself, each under its own name (sprite.h lists them).
enum class BuiltInSprite { Rect, Rounded, Circle, Bar, Ring, Heart, Arrow, Triangle, None };

class SpriteLibrary {
 public:
  using Builder = SpriteArt (*)();
  using PixelBuilder = SpritePixels (*)();
  // False, and nothing changes, when the name is taken or empty.
  static bool Register(std::string_view name, Builder builder);
  static bool Register(std::string_view name, PixelBuilder builder);
  static bool Has(std::string_view name);
  // Built-in shapes first, then registered pictures by name.
  static std::vector<std::string> Names();
  // None for a picture or an unknown name.
  static BuiltInSprite BuiltIn(std::string_view name);
  // A registered picture, built on first use; null for a built-in shape or an unknown name.
  static const SpriteArt* Art(std::string_view name);
  // A registered pixel picture, built on first use; null for any other name.
  static const SpritePixels* Pixels(std::string_view name);

  // The GPU texture of a pixel picture; 0 until a GUI back end uploaded it, so headless runs
  // and frames before the upload draw none.
  static uintptr_t Texture(std::string_view name);
  // For the GUI back end: every pixel picture with its texture slot, to fill or to clear.
  static void ForEachPixels(void (*visit)(const SpritePixels& pixels, uintptr_t& texture));
};

}  // namespace sky
