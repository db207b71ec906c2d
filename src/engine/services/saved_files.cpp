#include "engine/services/saved_files.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace sky {

void SyncSavedFiles() {
#ifdef __EMSCRIPTEN__
  // A page without the shell's hook (another shell) keeps its saves for the session only.
  EM_ASM({
    if (Module.syncSavedFiles) Module.syncSavedFiles();
  });
#endif
}

}  // namespace sky
