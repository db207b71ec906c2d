// Hands the allocator's free memory back to the system. A scene load frees the old scene all at
// once; glibc keeps those pages resident for the next allocations, so a long session's resident
// memory follows the largest heap any load ever needed rather than the heap in use.
#pragma once

namespace sky {

// Releases the free pages of the heap (glibc's malloc_trim); does nothing where the C library
// offers no such call. Costs about a millisecond on a game's heap, so it suits scene loads, not
// frames.
void TrimHeap();

}  // namespace sky
