// Floats as the data files write them: the shortest decimal that reads back as the same float,
// so 3.2f is written 3.2 and not the 3.200000047683716 its double is.
#pragma once

namespace sky {

// That decimal as a double, the value a JSON number holds: the one std::to_chars writes.
double ShortestDecimal(float f);

// The same value worked out with printf and strtof alone, for a standard library whose to_chars
// writes no floats (the browser build's). ShortestDecimal uses it there.
double ShortestDecimalByPrintf(float f);

}  // namespace sky
