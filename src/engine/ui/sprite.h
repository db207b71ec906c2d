// A field that names a sprite of the SpriteLibrary: one of the built-in shapes, or a picture the
// game registered. Data writes the name as a string; reading checks it against the library, so a
// misspelt sprite is a load error at its JSON pointer, never an empty box at run time.
#pragma once

#include <string>
#include <string_view>

#include "engine/data/fields.h"

namespace sky {

struct Sprite {
  std::string name;

  friend bool operator==(const Sprite&, const Sprite&) = default;

  // The built-in shapes, drawn at any size. Rect: plain box; Rounded: box with rounded corners;
  // Circle: ellipse filling the box; Bar: capsule, for progress and health bars; Ring: ellipse
  // outline; Heart; Arrow: pointing up; Triangle: pointing up.
  static const Sprite Rect, Rounded, Circle, Bar, Ring, Heart, Arrow, Triangle;
};

inline const Sprite Sprite::Rect{"Rect"};
inline const Sprite Sprite::Rounded{"Rounded"};
inline const Sprite Sprite::Circle{"Circle"};
inline const Sprite Sprite::Bar{"Bar"};
inline const Sprite Sprite::Ring{"Ring"};
inline const Sprite Sprite::Heart{"Heart"};
inline const Sprite Sprite::Arrow{"Arrow"};
inline const Sprite Sprite::Triangle{"Triangle"};

template <>
const FieldType& FieldTypeOf<Sprite>();

}  // namespace sky
