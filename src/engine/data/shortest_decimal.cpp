#include "engine/data/shortest_decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace sky {

namespace {

// Characters of the scientific form of `digits` significant digits at decimal exponent `exp`,
// as to_chars writes it: "d.ddde+XX", the exponent at least two digits.
int ScientificLength(int digits, int exp) {
  const int magnitude = std::abs(exp);
  const int expDigits = magnitude >= 100 ? 3 : 2;
  return digits + (digits > 1 ? 1 : 0) + 2 + expDigits;
}

}  // namespace

double ShortestDecimalByPrintf(float f) {
  if (!std::isfinite(f) || f == 0) return static_cast<double>(f);
  char text[48];
  for (int digits = 1; digits <= 9; ++digits) {
    // The nearest decimal of this many digits; when it misses the float (the float's interval
    // is lopsided at a power of two), the one on the other side may still hit it.
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(f));
    const double nearest = std::strtod(text, nullptr);
    const char* exponent = std::strchr(text, 'e');
    const int exp = std::atoi(exponent + 1);
    std::string candidate = text;
    if (std::strtof(text, nullptr) != f) {
      // The significand as a whole number of `digits` digits, moved one step towards the float.
      long long whole = 0;
      for (const char* c = text; c < exponent; ++c)
        if (*c >= '0' && *c <= '9') whole = whole * 10 + (*c - '0');
      whole += (nearest < f) == (f > 0) ? 1 : -1;
      std::snprintf(text, sizeof text, "%s%llde%d", f < 0 ? "-" : "", whole, exp - digits + 1);
      if (std::strtof(text, nullptr) != f) continue;
      candidate = text;
    }
    const double value = std::strtod(candidate.c_str(), nullptr);
    if (std::trunc(f) != f) return value;
    // to_chars writes the fixed form when it is no longer than the scientific one, and for a
    // whole float that form has all of the float's digits: the value is the float itself.
    char fixed[48], scientific[48];
    const int fixedLength =
        std::snprintf(fixed, sizeof fixed, "%.0f", std::fabs(static_cast<double>(f)));
    std::snprintf(scientific, sizeof scientific, "%.*e", digits - 1, std::fabs(value));
    const char* e = std::strchr(scientific, 'e');
    int written = digits;  // a step may end in zeros, which are not written
    for (const char* c = e - 1; written > 1 && *c == '0'; --c) --written;
    return fixedLength <= ScientificLength(written, std::atoi(e + 1)) ? static_cast<double>(f)
                                                                      : value;
  }
  return static_cast<double>(f);  // nine digits always read back; not reached
}

double ShortestDecimal(float f) {
#if defined(__cpp_lib_to_chars)
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, f).ptr;
  return std::strtod(std::string(text, end).c_str(), nullptr);
#else
  return ShortestDecimalByPrintf(f);
#endif
}

}  // namespace sky
