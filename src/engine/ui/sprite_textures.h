// Puts the SpriteLibrary's pixel pictures into GL textures for the GUI pass, and frees them. The
// GUI back end calls Upload before each pass (new pictures appear on first use) and Release
// before its GL context goes (Forget once it is lost).
#pragma once

namespace sky {

class SpriteTextures {
 public:
  // Needs a current GL context. A picture whose size and pixels disagree gets no texture.
  static void Upload();
  static void Release();
  // After the context was lost: the textures are gone with it, so they are only forgotten, and
  // the next Upload makes them again.
  static void Forget();
};

}  // namespace sky
