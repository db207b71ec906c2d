// Mixed into a component or an asset record whose loaded values need a check as a whole, beyond
// what each field's type can say (a list without repeats, a size that suits a mode). The loader
// calls Validate on every value it reads while checking data.
#pragma once

#include <string>
#include <string_view>

namespace sky {

class CheckedValues {
 public:
  // Where Validate reports: `fieldPointer` is relative to the value, e.g. "/poolRecipes/1".
  class Problems {
   public:
    virtual ~Problems() = default;
    virtual void Error(std::string_view fieldPointer, std::string message) = 0;
  };

  virtual ~CheckedValues() = default;
  virtual void Validate(Problems& problems) const = 0;
};

}  // namespace sky
