// Persistent integers by text key (settings, progress) in one SQLite file, plus a bounded outbox
// table that events are appended to. A file SQLite finds damaged is moved aside and play goes on
// with a fresh store; a file that can be read but not written (read-only, full disk) is read and
// the run keeps its changes in memory; any other unusable file is left alone and the run keeps
// its settings in memory. A write the file cannot take now (another process holds the lock, the
// disk is full) is kept in memory, shown by every read, and written at a later Flush.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/fwd.h"

struct sqlite3;
struct sqlite3_stmt;

namespace sky {

class SettingsStore {
  // One key's change in a batch.
  struct Write {
    std::string key;
    int value = 0;
    bool add = false;  // value is a delta to the stored value (or to `missing`)
    int missing = 0;
  };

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
  // writes nothing. Writing a key twice keeps its first place and its last value. AddInt reads
  // the key inside that same transaction, so two processes counting on one file lose no step.
  class Batch {
   public:
    explicit Batch(SettingsStore& store) : store_(store) {}
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    void SetInt(std::string_view key, int value);
    // Adds `delta` to the value the key holds when the batch is written (`missing` when it has
    // none), saturating at the int range. A SetInt of the same key before it is overridden.
    void AddInt(std::string_view key, int delta, int missing);
    // Returns false (and logs) if the batch was not written now. A store that is busy or full
    // keeps it pending: reads show it and Flush writes it later, in order. Any other failure
    // changes no key. onWrite is called after the commit, once per key, in the order the keys
    // were first written.
    bool Commit();

   private:
    SettingsStore& store_;
    std::vector<Write> writes_;
  };

  // A stored value that is not an integer in int's range (text, real, blob, a hand-edited
  // 2^40...) counts as missing: GetInt returns the default, HasKey false, and a warning naming the
  // key and what was found is logged once per key.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  bool HasKey(std::string_view key) const;
  // Each write is its own durable transaction, kept pending like a Batch when the file is busy or
  // full. Failures are logged, not thrown.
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

  // Writes pending batches whose retry is due (backing off while the file stays busy); cheap
  // when nothing is pending. The world calls it every frame.
  void Flush();
  // Batches not written yet.
  size_t PendingWrites() const { return pending_.size(); }

  // Caps the file at `pages` database pages, as a full disk would (tests, tools); SQLite never
  // shrinks it below its current size.
  void LimitPages(int pages);

  // True when the store could not use its file and nothing written will outlive the process.
  bool InMemory() const { return inMemory_; }
  // True when the store's contents were read from a file that cannot be written.
  bool ReadOnlyFile() const { return readOnlyFile_; }

  // Called after each successful SetInt and for each key of a committed Batch (the trace records
  // writes).
  std::function<void(std::string_view key, int value)> onWrite;

 private:
  // The database handle and its prepared statements, released together.
  struct Connection;
  using Clock = std::chrono::steady_clock;

  SettingsStore(std::unique_ptr<Connection> connection, bool inMemory, Log& log);
  // Opens `path` and readies it for use; on failure returns nullptr with SQLite's result code
  // and a message.
  static std::unique_ptr<Connection> Connect(const std::string& path, Log& log, int& code,
                                             std::string& message);
  // Logs a failed statement, naming what was being done.
  void LogFailure(std::string_view action, std::string_view key) const;
  // Looks `key` up: true with `value` for a usable stored integer; a wrongly typed value is
  // reported once and counts as missing.
  bool Lookup(std::string_view key, int& value) const;
  // The same for the file alone, without the pending writes.
  bool LookupStored(std::string_view key, int& value) const;
  bool WriteRow(std::string_view key, int value);
  // One attempt at writing `writes` in one immediate transaction; when the file is full, the
  // outbox's oldest events give way and it tries again. On success `written` holds the values
  // stored. Returns SQLite's primary result code.
  int WriteBatch(const std::vector<Write>& writes,
                 std::vector<std::pair<std::string, int>>& written, std::string& error);
  // Drops the oldest part of the outbox, counted, to make room; false when nothing was freed.
  bool OutboxGivesWay();
  // Inside a transaction: deletes the oldest `rows` outbox events; adds `dropped` and the drops
  // not yet counted to the stored count of dropped events.
  bool DropOldest(long long rows);
  bool CountDrops(long long dropped);
  bool LowOnSpace() const;
  // Writes the oldest pending batches until one fails or none is left; true when all were.
  bool WritePending(bool logFailure);
  // Commits or queues `writes`; see Batch::Commit.
  bool CommitWrites(std::vector<Write> writes);
  void Announce(const std::vector<std::pair<std::string, int>>& written);
  // Copies the settings of a file that cannot be written into this (in-memory) store.
  bool CopyFrom(sqlite3* source);
  // An in-memory store holding the settings of `file`, opened read-only; null if it cannot be read.
  static std::unique_ptr<SettingsStore> OpenReadOnlyCopy(const std::string& file, Log& log);
  static std::string KeyList(const std::vector<Write>& writes);
  // After each committed write: in a browser the file reaches durable storage only when told.
  void Committed();

  std::unique_ptr<Connection> connection_;
  bool inMemory_;
  Log& log_;
  // Keys whose wrongly typed value was already logged.
  mutable std::set<std::string, std::less<>> reportedKeys_;
  bool reportedOutboxFull_ = false;
  bool readOnlyFile_ = false;
  bool reportedLowSpace_ = false;
  bool reportedGaveWay_ = false;
  // The folder of the file, whose free space the outbox leaves to progress; empty in memory.
  std::string folder_;
  // Batches the file could not take yet, oldest first, and when to try again.
  std::vector<std::vector<Write>> pending_;
  Clock::time_point nextAttempt_{};
  Clock::duration backoff_{};
  // Events that could not be appended for want of space since the last counted drop.
  long long uncountedDrops_ = 0;
};

}  // namespace sky
