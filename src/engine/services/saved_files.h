// Files that must outlive the page: in a browser the file system lives in memory and is copied to
// the site's IndexedDB (IDBFS) only when asked; on the desktop writes are durable already.
#pragma once

namespace sky {

// Starts copying the saved files to durable storage (the page's shell does the copying and runs
// one copy at a time); returns at once. Does nothing outside a browser.
void SyncSavedFiles();

}  // namespace sky
