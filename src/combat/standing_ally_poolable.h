// A standing ally's class-wide switch; the rest of the class comes with the combat layer.
#pragma once

namespace sky {

class StandingAllyPoolable {
 public:
  // Standing allies walk only while this is true; it survives scene loads.
  static inline bool alliesCanMove = true;
};

}  // namespace sky
