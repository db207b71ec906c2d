#include "platform/services/settings_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/services/json_text.h"
#include "platform/services/log.h"

namespace sky {

struct SettingsStore::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* append = nullptr;
  sqlite3_stmt* readOutbox = nullptr;

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    for (sqlite3_stmt* statement : {get, set, remove, append, readOutbox}) {
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
  }
};

namespace {

namespace fs = std::filesystem;

constexpr const char* kMemory = ":memory:";

// Resets a kept statement when a call is done with it, whichever way the call leaves.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  void BindText(int index, std::string_view text) {
    // An empty view may have a null data pointer, which SQLite would bind as NULL.
    sqlite3_bind_text64(statement_, index, text.empty() ? "" : text.data(), text.size(),
                        SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  void BindInt(int index, int value) { sqlite3_bind_int(statement_, index, value); }
  int Step() { return sqlite3_step(statement_); }

 private:
  sqlite3_stmt* statement_;
};

// Runs `sql` and returns the first column of its first row ("" when there is none).
int QueryText(sqlite3* db, const char* sql, std::string& result) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    result.clear();
    if (rc == SQLITE_ROW) {
      if (const unsigned char* text = sqlite3_column_text(statement, 0)) {
        result = reinterpret_cast<const char*>(text);
      }
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(statement);
  return rc;
}

std::string Timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
  return buffer;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

// SQLite deletes the -wal beside an unreadable file when it closes it, so plain garbage is
// recognised by its header before SQLite touches it. Deeper damage is left to quick_check.
bool HasForeignHeader(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;  // missing or unreadable: Connect reports it
  char header[16] = {};
  in.read(header, sizeof header);
  const std::streamsize size = in.gcount();
  if (size == 0) return false;  // an empty file is an empty database
  return size < 16 || std::memcmp(header, "SQLite format 3", 16) != 0;
}

// <path>.corrupt-<stamp>, or <path>.corrupt-<stamp>-2, -3... when an earlier one is in the way.
std::string AsidePath(const std::string& path) {
  const std::string base = path + ".corrupt-" + Timestamp();
  std::string candidate = base;
  for (int n = 2; Exists(candidate) || Exists(candidate + "-wal") || Exists(candidate + "-shm");
       ++n) {
    candidate = base + "-" + std::to_string(n);
  }
  return candidate;
}

// Moves the database and its WAL files aside; the WAL must go too, or the fresh store would
// replay the damaged file's pages. Returns false (with `error`) if the main file stayed put.
bool MoveAside(const std::string& path, const std::string& destination, std::string& error) {
  std::error_code ec;
  fs::rename(path, destination, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string from = path + suffix;
    if (!Exists(from)) continue;
    fs::rename(from, destination + suffix, ec);
    // A leftover WAL would be read into the fresh store; remove it if it cannot be moved.
    if (ec) fs::remove(from, ec);
  }
  return true;
}

}  // namespace

SettingsStore::SettingsStore(std::unique_ptr<Connection> connection, bool inMemory, Log& log)
    : connection_(std::move(connection)), inMemory_(inMemory), log_(log) {}

SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore::Connection> SettingsStore::Connect(const std::string& path, Log& log,
                                                                  int& code, std::string& message) {
  auto connection = std::make_unique<Connection>();
  const bool memory = path == kMemory;
  auto fail = [&](int rc, std::string text = {}) {
    code = rc & 0xff;
    message = text.empty() ? sqlite3_errmsg(connection->db) : text;
    return nullptr;
  };

  int rc = sqlite3_open_v2(path.c_str(), &connection->db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    if (!connection->db) return fail(rc, sqlite3_errstr(rc));
    return fail(rc);
  }
  sqlite3_busy_timeout(connection->db, 2000);
  if (!memory && sqlite3_db_readonly(connection->db, "main") == 1) {
    return fail(SQLITE_READONLY, "the file is read-only");
  }

  // Opening succeeds on any file; reading it is what tells a database from garbage.
  std::string result;
  if ((rc = QueryText(connection->db, "PRAGMA quick_check", result)) != SQLITE_OK) return fail(rc);
  if (result != "ok") {
    // quick_check reports on several lines; the log wants one.
    std::replace(result.begin(), result.end(), '\n', ' ');
    return fail(SQLITE_CORRUPT, "integrity check failed: " + result);
  }

  if ((rc = QueryText(connection->db, "PRAGMA journal_mode=WAL", result)) != SQLITE_OK) {
    return fail(rc);
  }
  if (!memory && result != "wal") {
    log.Warn("Settings file " + path + " cannot use WAL journaling (journal mode is " + result +
             "); writes stay safe but are slower");
  }
  if ((rc = QueryText(connection->db, "PRAGMA synchronous=FULL", result)) != SQLITE_OK) {
    return fail(rc);
  }

  rc = sqlite3_exec(connection->db,
                    "CREATE TABLE IF NOT EXISTS settings ("
                    "  key TEXT PRIMARY KEY NOT NULL,"
                    "  value INTEGER NOT NULL) WITHOUT ROWID;"
                    "CREATE TABLE IF NOT EXISTS outbox ("
                    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
                    "  channel TEXT NOT NULL,"
                    "  payload TEXT NOT NULL);",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);

  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&connection->get, "SELECT value FROM settings WHERE key = ?1"},
      {&connection->set,
       "INSERT INTO settings (key, value) VALUES (?1, ?2) "
       "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
      {&connection->remove, "DELETE FROM settings WHERE key = ?1"},
      {&connection->append, "INSERT INTO outbox (channel, payload) VALUES (?1, ?2)"},
      {&connection->readOutbox, "SELECT channel, payload FROM outbox ORDER BY id"},
  };
  for (const auto& [statement, sql] : statements) {
    rc = sqlite3_prepare_v3(connection->db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
  }
  return connection;
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path, Log& log) {
  int code = SQLITE_OK;
  std::string message;
  auto inMemory = [&]() -> std::unique_ptr<SettingsStore> {
    std::unique_ptr<Connection> connection = Connect(kMemory, log, code, message);
    if (!connection) {
      log.Error("Cannot create even an in-memory settings store: " + message);
      return nullptr;
    }
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(connection), true, log));
  };
  if (path == kMemory) return inMemory();

  const fs::path parent = fs::path(path).parent_path();
  std::error_code ec;
  if (!parent.empty()) fs::create_directories(parent, ec);

  std::unique_ptr<Connection> connection;
  if (HasForeignHeader(path)) {
    code = SQLITE_NOTADB;
    message = "file is not a database";
  } else {
    connection = Connect(path, log, code, message);
  }
  if (connection) {
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(connection), false, log));
  }

  std::error_code statusEc;
  const bool damaged =
      code == SQLITE_NOTADB || code == SQLITE_CORRUPT ||
      (code == SQLITE_CANTOPEN && fs::is_regular_file(fs::symlink_status(path, statusEc)));
  if (!damaged) {
    std::string reason = message;
    if (ec) reason += " (cannot create directory " + parent.string() + ": " + ec.message() + ")";
    log.Error("Cannot open settings file " + path + ": " + reason +
              "; settings are kept in memory and will not be saved this session");
    return inMemory();
  }

  const std::string destination = AsidePath(path);
  std::string moveError;
  if (!MoveAside(path, destination, moveError)) {
    log.Error("Settings file " + path + " is unreadable (" + message + ") and cannot be moved to " +
              destination + ": " + moveError +
              "; settings are kept in memory and will not be saved this session");
    return inMemory();
  }
  log.Warn("Settings file " + path + " is unreadable (" + message + "); moved it to " +
           destination + " and started a fresh settings file");

  connection = Connect(path, log, code, message);
  if (!connection) {
    log.Error("Cannot create a fresh settings file at " + path + ": " + message +
              "; settings are kept in memory and will not be saved this session");
    return inMemory();
  }
  return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(connection), false, log));
}

void SettingsStore::LogFailure(std::string_view action, std::string_view key) const {
  log_.Error("Settings: cannot " + std::string(action) + " \"" + std::string(key) +
             "\": " + sqlite3_errmsg(connection_->db));
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  StatementUse use(connection_->get);
  use.BindText(1, key);
  const int rc = use.Step();
  if (rc == SQLITE_ROW) {
    const sqlite3_int64 value = sqlite3_column_int64(connection_->get, 0);
    // Only this class writes the file, but a hand-edited value must not wrap around.
    if (sqlite3_column_type(connection_->get, 0) == SQLITE_INTEGER && value >= INT_MIN &&
        value <= INT_MAX) {
      return static_cast<int>(value);
    }
  } else if (rc != SQLITE_DONE) {
    LogFailure("read", key);
  }
  return defaultValue;
}

bool SettingsStore::HasKey(std::string_view key) const {
  StatementUse use(connection_->get);
  use.BindText(1, key);
  const int rc = use.Step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("read", key);
  return rc == SQLITE_ROW;
}

void SettingsStore::SetInt(std::string_view key, int value) {
  {
    StatementUse use(connection_->set);
    use.BindText(1, key);
    use.BindInt(2, value);
    if (use.Step() != SQLITE_DONE) {
      LogFailure("save", key);
      return;
    }
  }
  if (onWrite) onWrite(key, value);
}

void SettingsStore::DeleteKey(std::string_view key) {
  StatementUse use(connection_->remove);
  use.BindText(1, key);
  if (use.Step() != SQLITE_DONE) LogFailure("delete", key);
}

void SettingsStore::AppendOutbox(std::string_view channel, std::string_view payloadJson) {
  if (!IsValidJson(payloadJson)) {
    log_.Error("Outbox: dropped an event for channel \"" + std::string(channel) +
               "\" whose payload is not valid JSON");
    return;
  }
  StatementUse use(connection_->append);
  use.BindText(1, channel);
  use.BindText(2, payloadJson);
  if (use.Step() != SQLITE_DONE) LogFailure("append an outbox event for", channel);
}

std::vector<std::pair<std::string, std::string>> SettingsStore::ReadOutbox() const {
  std::vector<std::pair<std::string, std::string>> events;
  StatementUse use(connection_->readOutbox);
  int rc;
  while ((rc = use.Step()) == SQLITE_ROW) {
    auto column = [this](int index) {
      const unsigned char* text = sqlite3_column_text(connection_->readOutbox, index);
      const int size = sqlite3_column_bytes(connection_->readOutbox, index);
      return text ? std::string(reinterpret_cast<const char*>(text), size) : std::string();
    };
    std::string channel = column(0);
    events.emplace_back(std::move(channel), column(1));
  }
  if (rc != SQLITE_DONE) LogFailure("read", "outbox");
  return events;
}

}  // namespace sky
