// Persistent integers by text key (settings, progress) in one SQLite file, plus a bounded outbox
// table that events are appended to. A file SQLite finds damaged is moved aside and play goes on
// with a fresh store; a file that cannot be used for any other reason is left alone and the run
// keeps its settings in memory.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fwd.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sky {

class SettingsStore {
 public:
  // Creates parent directories; ":memory:" opens a private in-memory store. A missing file is
  // created. A symlink stands for its target, which must be a regular file; a path that is not a
  // regular file (FIFO, device, socket, directory, dangling link) is never opened or renamed. A
  // file SQLite reports damaged (not a database, or corrupt) is renamed to
  // <path>.corrupt-<YYYYMMDD-HHMMSS> (with its -wal and -shm) and replaced. Any other failure
  // (permissions, read-only, locked, not a regular file) leaves the file untouched and the store
  // lives in memory. Each of these cases logs a line. Returns nullptr only if not even an
  // in-memory database can be created.
  static std::unique_ptr<SettingsStore> Open(const std::string& path, Log& log);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Writes to several keys that must land together: nothing reaches the file until Commit(), which
  // writes them all in one durable transaction or none of them. A batch dropped without Commit()
  // writes nothing. Writing a key twice keeps its first place and its last value.
  class Batch {
   public:
    explicit Batch(SettingsStore& store) : store_(store) {}
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    void SetInt(std::string_view key, int value);
    // Returns false (and logs) if the transaction failed; then no key was changed. onWrite is
    // called after the commit, once per key, in the order the keys were first written.
    bool Commit();

   private:
    SettingsStore& store_;
    std::vector<std::pair<std::string, int>> writes_;
  };

  // A stored value that is not an integer in int's range (text, real, blob, a hand-edited
  // 2^40...) counts as missing: GetInt returns the default, HasKey false, and a warning naming the
  // key and what was found is logged once per key.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  bool HasKey(std::string_view key) const;
  // Each write is its own durable transaction. Failures are logged, not thrown.
  void SetInt(std::string_view key, int value);
  void DeleteKey(std::string_view key);

  // The outbox keeps the newest kOutboxLimit events: an append beyond that drops the oldest in
  // the same transaction and adds them to OutboxDropped(), a count kept in the file's
  // outbox_dropped table, so an uploader can tell how much it never saw.
  static constexpr int kOutboxLimit = 1000;
  // `payloadJson` must be valid JSON; anything else is logged and dropped.
  void AppendOutbox(std::string_view channel, std::string_view payloadJson);
  // (channel, payload) in the order they were appended.
  std::vector<std::pair<std::string, std::string>> ReadOutbox() const;
  // Events dropped from the outbox to keep it within kOutboxLimit, over the file's life.
  long long OutboxDropped() const;

  // True when the store could not use its file and nothing written will outlive the process.
  bool InMemory() const { return inMemory_; }

  // Called after each successful SetInt and for each key of a committed Batch (the trace records
  // writes).
  std::function<void(std::string_view key, int value)> onWrite;

 private:
  // The database handle and its prepared statements, released together.
  struct Connection;

  SettingsStore(std::unique_ptr<Connection> connection, bool inMemory, Log& log);
  // Opens `path` and readies it for use; on failure returns nullptr with SQLite's result code
  // and a message.
  static std::unique_ptr<Connection> Connect(const std::string& path, Log& log, int& code,
                                             std::string& message);
  // Logs a failed statement, naming what was being done.
  void LogFailure(std::string_view action, std::string_view key) const;
  // Runs `work` inside one transaction: commits if it returns true, else rolls back. Returns
  // whether the commit succeeded.
  bool InTransaction(std::string_view action, const std::function<bool()>& work);
  // Looks `key` up: true with `value` for a usable stored integer; a wrongly typed value is
  // reported once and counts as missing.
  bool Lookup(std::string_view key, int& value) const;
  bool WriteRow(std::string_view key, int value);
  // After each committed write: in a browser the file reaches durable storage only when told.
  void Committed();

  std::unique_ptr<Connection> connection_;
  bool inMemory_;
  Log& log_;
  // Keys whose wrongly typed value was already logged.
  mutable std::set<std::string, std::less<>> reportedKeys_;
  bool reportedOutboxFull_ = false;
};

}  // namespace sky
