// Persistent integers by text key (settings, progress) in one SQLite file, plus an outbox table
// that events are appended to. A damaged file is moved aside and play goes on with a fresh store.
#pragma once

#include <functional>
#include <memory>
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
  // Creates parent directories; ":memory:" opens a private in-memory store. A file that is not a
  // database is renamed to <path>.corrupt-<YYYYMMDD-HHMMSS> (with its -wal and -shm) and replaced;
  // if no file can be used, the store lives in memory. Either way a line is logged. Returns
  // nullptr only if not even an in-memory database can be created.
  static std::unique_ptr<SettingsStore> Open(const std::string& path, Log& log);
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  bool HasKey(std::string_view key) const;
  // Each write is its own durable transaction. Failures are logged, not thrown.
  void SetInt(std::string_view key, int value);
  void DeleteKey(std::string_view key);

  // `payloadJson` must be valid JSON; anything else is logged and dropped.
  void AppendOutbox(std::string_view channel, std::string_view payloadJson);
  // (channel, payload) in the order they were appended.
  std::vector<std::pair<std::string, std::string>> ReadOutbox() const;

  // True when the store could not use its file and nothing written will outlive the process.
  bool InMemory() const { return inMemory_; }

  // Called after each successful SetInt (the trace records writes).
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

  std::unique_ptr<Connection> connection_;
  bool inMemory_;
  Log& log_;
};

}  // namespace sky
