#include "engine/services/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/services/file_kind.h"
#include "engine/services/json_text.h"
#include "engine/services/log.h"
#include "engine/services/saved_files.h"

namespace sky {

struct SettingsStore::Connection {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* append = nullptr;
  sqlite3_stmt* readOutbox = nullptr;
  sqlite3_stmt* trimOutbox = nullptr;
  sqlite3_stmt* dropOldest = nullptr;
  sqlite3_stmt* addDropped = nullptr;
  sqlite3_stmt* readDropped = nullptr;

  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    for (sqlite3_stmt* statement :
         {get, set, remove, append, readOutbox, trimOutbox, dropOldest, addDropped, readDropped}) {
      sqlite3_finalize(statement);
    }
    sqlite3_close(db);
  }

  // Prepares the statements every call keeps; returns SQLite's code of the first that fails.
  int Prepare();
};

namespace {

namespace fs = std::filesystem;

constexpr const char* kMemory = ":memory:";
// Opening waits out another process's write for a while; a frame never waits long: a write the
// file cannot take at once is kept and retried on later frames, backing off up to the cap.
constexpr int kOpenBusyWaitMs = 2000;
constexpr int kFrameBusyWaitMs = 20;
constexpr int kClosingBusyWaitMs = 1000;
constexpr std::chrono::milliseconds kFirstBackoff{50};
constexpr std::chrono::milliseconds kMaxBackoff{500};
// Below this much free space the outbox stops growing the file: what is left is for progress.
constexpr unsigned long long kOutboxReserveBytes = 256 * 1024;
// Rows a low-on-space append drops, so the outbox shrinks while space is short.
constexpr int kLowSpaceDrop = 2;

// Failures that may pass: another process holds the lock, or the disk has no room yet.
bool Transient(int code) {
  return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_FULL ||
         code == SQLITE_IOERR;
}

int Saturated(long long value) {
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A file name as a URI path: SQLite reads %, ? and # in it as URI syntax.
std::string UriPath(const std::string& path) {
  std::string uri = "file:";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-_.~", c)) {
      uri += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      uri += escaped;
    }
  }
  return uri;
}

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
  void BindInt(int index, long long value) { sqlite3_bind_int64(statement_, index, value); }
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

// Decides from the directory entry alone, without opening anything (opening a FIFO can block),
// whether `path` may be handed to SQLite. A missing file is fine (SQLite creates it); a symlink
// stands for its target, which becomes `target`. Returns false with `problem` otherwise.
bool ResolveSettingsFile(const std::string& path, std::string& target, std::string& problem) {
  target = path;
  struct stat entry {};
  if (lstat(path.c_str(), &entry) != 0) {
    if (errno == ENOENT) return true;
    problem = std::strerror(errno);
    return false;
  }
  if (S_ISLNK(entry.st_mode)) {
    if (stat(path.c_str(), &entry) != 0) {
      problem =
          std::string("a symbolic link whose target cannot be used (") + std::strerror(errno) + ")";
      return false;
    }
    if (S_ISREG(entry.st_mode)) {
      // SQLite follows the link too and keeps -wal and -shm beside the target; moving a damaged
      // target aside must happen there as well, leaving the link in place.
      std::error_code ec;
      const fs::path resolved = fs::canonical(path, ec);
      if (ec) {
        problem = "a symbolic link that cannot be resolved (" + ec.message() + ")";
        return false;
      }
      target = resolved.string();
      return true;
    }
    problem = std::string("a symbolic link to ") + FileKindName(entry.st_mode);
    return false;
  }
  if (!S_ISREG(entry.st_mode)) {
    problem = FileKindName(entry.st_mode);
    return false;
  }
  return true;
}

enum class Header { Database, Foreign, NotRegular };

// SQLite deletes the -wal beside an unreadable file when it closes it, so plain garbage is
// recognised by its header before SQLite touches it. Deeper damage is left to quick_check.
// Opens without blocking or following links and checks the open file is still a regular one.
Header ReadHeader(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? Header::NotRegular : Header::Database;  // Connect reports it
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    close(fd);
    return Header::NotRegular;
  }
  char header[16] = {};
  ssize_t size = 0;
  while (size < static_cast<ssize_t>(sizeof header)) {
    const ssize_t n = read(fd, header + size, sizeof header - size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size += n;
  }
  close(fd);
  if (size == 0) return Header::Database;  // an empty file is an empty database
  return size < 16 || std::memcmp(header, "SQLite format 3", 16) != 0 ? Header::Foreign
                                                                      : Header::Database;
}

// What a wrongly typed stored value is, for the log: short, printable, one line.
std::string DescribeValue(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
      return "the integer " + std::to_string(sqlite3_column_int64(statement, column)) +
             ", outside the int range";
    case SQLITE_FLOAT: {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.15g", sqlite3_column_double(statement, column));
      return std::string("the real number ") + buffer;
    }
    case SQLITE_TEXT: {
      constexpr int kShown = 40;
      const unsigned char* text = sqlite3_column_text(statement, column);
      const int size = sqlite3_column_bytes(statement, column);
      std::string shown;
      for (int i = 0; text && i < std::min(size, kShown); ++i) {
        shown += text[i] >= 0x20 && text[i] < 0x7f ? static_cast<char>(text[i]) : '?';
      }
      return "the text '" + shown + (size > kShown ? "...'" : "'");
    }
    case SQLITE_BLOB:
      return "a blob of " + std::to_string(sqlite3_column_bytes(statement, column)) + " bytes";
    default:
      return "NULL";
  }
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

// Opens `path` for writing with the guards a file from anywhere needs.
int OpenGuarded(sqlite3*& db, const std::string& path, bool memory, std::string& text) {
  const int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    if (!db) text = sqlite3_errstr(rc);
    return rc;
  }
  sqlite3_busy_timeout(db, kOpenBusyWaitMs);
  // The file may come from anywhere: no SQL in it may corrupt it on purpose or run functions
  // with side effects from its schema.
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  if (!memory && sqlite3_db_readonly(db, "main") == 1) {
    text = "the file is read-only";
    return SQLITE_READONLY;
  }
  return SQLITE_OK;
}

// Opening succeeds on any file; reading it is what tells a database from garbage.
int CheckIntegrity(sqlite3* db, std::string& text) {
  std::string result;
  const int rc = QueryText(db, "PRAGMA quick_check", result);
  if (rc != SQLITE_OK) return rc;
  if (result != "ok") {
    // quick_check reports on several lines; the log wants one.
    std::replace(result.begin(), result.end(), '\n', ' ');
    text = "integrity check failed: " + result;
    return SQLITE_CORRUPT;
  }
  return SQLITE_OK;
}

int SetJournaling(sqlite3* db, const std::string& path, bool memory, Log& log) {
  std::string result;
  int rc = QueryText(db, "PRAGMA journal_mode=WAL", result);
  if (rc != SQLITE_OK) return rc;
  if (!memory && result != "wal") {
    log.Warn("Settings file " + path + " cannot use WAL journaling (journal mode is " + result +
             "); writes stay safe but are slower");
  }
  return QueryText(db, "PRAGMA synchronous=FULL", result);
}

// Taking the write lock here finds a file that opens but cannot be written (locked,
// read-only underneath) before any progress is entrusted to it.
int CreateTables(sqlite3* db, std::string& text) {
  const int rc = sqlite3_exec(db,
                              "BEGIN IMMEDIATE;"
                              "CREATE TABLE IF NOT EXISTS settings ("
                              "  key TEXT PRIMARY KEY NOT NULL,"
                              "  value INTEGER NOT NULL) WITHOUT ROWID;"
                              "CREATE TABLE IF NOT EXISTS outbox ("
                              "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              "  channel TEXT NOT NULL,"
                              "  payload TEXT NOT NULL);"
                              "CREATE TABLE IF NOT EXISTS outbox_dropped ("
                              "  id INTEGER PRIMARY KEY CHECK (id = 0),"
                              "  count INTEGER NOT NULL);"
                              "COMMIT;",
                              nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // The rollback would replace the message that says why.
    text = sqlite3_errmsg(db);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return rc;
}

}  // namespace

int SettingsStore::Connection::Prepare() {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&get, "SELECT value FROM settings WHERE key = ?1"},
      {&set,
       "INSERT INTO settings (key, value) VALUES (?1, ?2) "
       "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
      {&remove, "DELETE FROM settings WHERE key = ?1"},
      {&append, "INSERT INTO outbox (channel, payload) VALUES (?1, ?2)"},
      {&readOutbox, "SELECT channel, payload FROM outbox ORDER BY id"},
      // Everything older than the newest ?1 events.
      {&trimOutbox,
       "DELETE FROM outbox WHERE id <= "
       "(SELECT id FROM outbox ORDER BY id DESC LIMIT 1 OFFSET ?1)"},
      // The oldest ?1 events.
      {&dropOldest, "DELETE FROM outbox WHERE id IN (SELECT id FROM outbox ORDER BY id LIMIT ?1)"},
      {&addDropped,
       "INSERT INTO outbox_dropped (id, count) VALUES (0, ?1) "
       "ON CONFLICT (id) DO UPDATE SET count = count + excluded.count"},
      {&readDropped, "SELECT count FROM outbox_dropped WHERE id = 0"},
  };
  for (const auto& [statement, sql] : statements) {
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
    if (rc != SQLITE_OK) return rc;
  }
  return SQLITE_OK;
}

SettingsStore::SettingsStore(std::unique_ptr<Connection> connection, bool inMemory, Log& log)
    : connection_(std::move(connection)), inMemory_(inMemory), log_(log) {}

SettingsStore::~SettingsStore() {
  // The last chance for writes the file could not take: wait longer than a frame may.
  if (!pending_.empty()) {
    sqlite3_busy_timeout(connection_->db, kClosingBusyWaitMs);
    WritePending(true);
  }
  const bool inMemory = inMemory_;
  connection_.reset();
  // Closing folds the write-ahead log into the file and removes it: the copy must follow.
  if (!inMemory) SyncSavedFiles();
}

std::unique_ptr<SettingsStore::Connection> SettingsStore::Connect(const std::string& path, Log& log,
                                                                  int& code, std::string& message) {
  auto connection = std::make_unique<Connection>();
  const bool memory = path == kMemory;
  // Each step returns SQLite's code and, where SQLite's last message would mislead, its own text.
  std::string text;
  int rc = OpenGuarded(connection->db, path, memory, text);
  if (rc == SQLITE_OK) rc = CheckIntegrity(connection->db, text);
  if (rc == SQLITE_OK) rc = SetJournaling(connection->db, path, memory, log);
  if (rc == SQLITE_OK) rc = CreateTables(connection->db, text);
  if (rc == SQLITE_OK) rc = connection->Prepare();
  if (rc != SQLITE_OK) {
    code = rc & 0xff;
    message = text.empty() ? sqlite3_errmsg(connection->db) : text;
    return nullptr;
  }
  sqlite3_busy_timeout(connection->db, kFrameBusyWaitMs);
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
  auto refuse = [&](const std::string& reason) {
    std::string text = "Cannot use settings file " + path + ": " + reason;
    if (ec) text += " (cannot create directory " + parent.string() + ": " + ec.message() + ")";
    log.Error(text + "; settings are kept in memory and will not be saved this session");
    return inMemory();
  };

  std::string file;
  std::string problem;
  if (!ResolveSettingsFile(path, file, problem)) return refuse(problem);

  std::unique_ptr<Connection> connection;
  switch (ReadHeader(file)) {
    case Header::NotRegular:
      return refuse("not a regular file");
    case Header::Foreign:
      code = SQLITE_NOTADB;
      message = "file is not a database";
      break;
    case Header::Database:
      connection = Connect(file, log, code, message);
      break;
  }
  if (connection) {
    auto store =
        std::unique_ptr<SettingsStore>(new SettingsStore(std::move(connection), false, log));
    store->folder_ = fs::path(file).parent_path().string();
    return store;
  }

  // Only SQLite's own verdict that the contents are damaged justifies moving the file: a file
  // that cannot be opened, read or written for any other reason may hold good progress.
  const bool damaged = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
  if (!damaged) {
    // A file that can still be read (read-only file or mount, full disk) shows its progress.
    std::unique_ptr<SettingsStore> store = OpenReadOnlyCopy(file, log);
    if (!store) return refuse(message);
    log.Error("Settings file " + path + " cannot be written (" + message +
              "); its settings are read, and changes are kept in memory and will not be saved "
              "this session");
    return store;
  }

  const std::string destination = AsidePath(file);
  std::string moveError;
  if (!MoveAside(file, destination, moveError)) {
    log.Error("Settings file " + file + " is unreadable (" + message + ") and cannot be moved to " +
              destination + ": " + moveError +
              "; settings are kept in memory and will not be saved this session");
    return inMemory();
  }
  log.Warn("Settings file " + file + " is unreadable (" + message + "); moved it to " +
           destination + " and started a fresh settings file");

  connection = Connect(file, log, code, message);
  if (!connection) {
    log.Error("Cannot create a fresh settings file at " + file + ": " + message +
              "; settings are kept in memory and will not be saved this session");
    return inMemory();
  }
  auto store = std::unique_ptr<SettingsStore>(new SettingsStore(std::move(connection), false, log));
  store->folder_ = fs::path(file).parent_path().string();
  return store;
}

std::unique_ptr<SettingsStore> SettingsStore::OpenReadOnlyCopy(const std::string& file, Log& log) {
  // A WAL file on a read-only mount cannot get its shared-memory file: read it as immutable then.
  for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2((UriPath(file) + query).c_str(), &db,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
      sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
      sqlite3_busy_timeout(db, kOpenBusyWaitMs);
      std::string result;
      if (QueryText(db, "PRAGMA quick_check", result) == SQLITE_OK && result == "ok") {
        int code = SQLITE_OK;
        std::string message;
        std::unique_ptr<Connection> connection = Connect(kMemory, log, code, message);
        if (!connection) {
          sqlite3_close(db);
          return nullptr;
        }
        auto store =
            std::unique_ptr<SettingsStore>(new SettingsStore(std::move(connection), true, log));
        const bool copied = store->CopyFrom(db);
        sqlite3_close(db);
        if (copied) {
          store->readOnlyFile_ = true;
          return store;
        }
        continue;
      }
    }
    sqlite3_close(db);
  }
  return nullptr;
}

bool SettingsStore::CopyFrom(sqlite3* source) {
  sqlite3_stmt* read = nullptr;
  if (sqlite3_prepare_v2(source, "SELECT key, value FROM settings", -1, &read, nullptr) !=
      SQLITE_OK) {
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
    const unsigned char* key = sqlite3_column_text(read, 0);
    // A wrongly typed value counts as missing there too.
    if (!key || sqlite3_column_type(read, 1) != SQLITE_INTEGER) continue;
    const sqlite3_int64 value = sqlite3_column_int64(read, 1);
    if (value < INT_MIN || value > INT_MAX) continue;
    WriteRow(reinterpret_cast<const char*>(key), static_cast<int>(value));
  }
  sqlite3_finalize(read);
  return rc == SQLITE_DONE;
}

void SettingsStore::LogFailure(std::string_view action, std::string_view key) const {
  log_.Error("Settings: cannot " + std::string(action) + " \"" + std::string(key) +
             "\": " + sqlite3_errmsg(connection_->db));
}

void SettingsStore::Committed() {
  // An in-memory store has no file to keep.
  if (!inMemory_) SyncSavedFiles();
}

bool SettingsStore::Lookup(std::string_view key, int& value) const {
  bool found = LookupStored(key, value);
  // Writes the file has not taken yet are what the game last set.
  for (const std::vector<Write>& batch : pending_) {
    for (const Write& write : batch) {
      if (write.key != key) continue;
      value = write.add
                  ? Saturated(static_cast<long long>(found ? value : write.missing) + write.value)
                  : write.value;
      found = true;
    }
  }
  return found;
}

bool SettingsStore::LookupStored(std::string_view key, int& value) const {
  StatementUse use(connection_->get);
  use.BindText(1, key);
  const int rc = use.Step();
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) {
    LogFailure("read", key);
    return false;
  }
  // Only this class writes the file, but a hand-edited value must not wrap around. The type is
  // read first: reading the value as an integer may convert it.
  if (sqlite3_column_type(connection_->get, 0) == SQLITE_INTEGER) {
    const sqlite3_int64 stored = sqlite3_column_int64(connection_->get, 0);
    if (stored >= INT_MIN && stored <= INT_MAX) {
      value = static_cast<int>(stored);
      return true;
    }
  }
  if (reportedKeys_.emplace(key).second) {
    log_.Warn("Settings: \"" + std::string(key) + "\" holds " + DescribeValue(connection_->get, 0) +
              ", not an integer; treated as missing");
  }
  return false;
}

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  int value = 0;
  return Lookup(key, value) ? value : defaultValue;
}

bool SettingsStore::HasKey(std::string_view key) const {
  int value = 0;
  return Lookup(key, value);
}

bool SettingsStore::WriteRow(std::string_view key, int value) {
  StatementUse use(connection_->set);
  use.BindText(1, key);
  use.BindInt(2, value);
  return use.Step() == SQLITE_DONE;
}

void SettingsStore::SetInt(std::string_view key, int value) {
  CommitWrites({Write{std::string(key), value}});
}

void SettingsStore::Batch::SetInt(std::string_view key, int value) {
  for (Write& write : writes_) {
    if (write.key == key) {
      write = Write{write.key, value};
      return;
    }
  }
  writes_.push_back(Write{std::string(key), value});
}

void SettingsStore::Batch::AddInt(std::string_view key, int delta, int missing) {
  for (Write& write : writes_) {
    if (write.key == key) {
      write.value = Saturated(static_cast<long long>(write.value) + delta);
      return;
    }
  }
  writes_.push_back(Write{std::string(key), delta, true, missing});
}

bool SettingsStore::Batch::Commit() {
  std::vector<Write> writes = std::move(writes_);
  writes_.clear();
  return store_.CommitWrites(std::move(writes));
}

std::string SettingsStore::KeyList(const std::vector<Write>& writes) {
  std::string keys;
  for (const auto& write : writes) keys += (keys.empty() ? "\"" : ", \"") + write.key + "\"";
  return keys;
}

int SettingsStore::WriteBatch(const std::vector<Write>& writes,
                              std::vector<std::pair<std::string, int>>& written,
                              std::string& error) {
  sqlite3* db = connection_->db;
  for (;;) {
    written.clear();
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < writes.size(); ++i) {
      const Write& write = writes[i];
      int value = write.value;
      if (write.add) {
        int stored = 0;
        value = Saturated(
            static_cast<long long>(LookupStored(write.key, stored) ? stored : write.missing) +
            write.value);
      }
      ok = WriteRow(write.key, value);
      written.emplace_back(write.key, value);
    }
    if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return SQLITE_OK;
    const int code = sqlite3_errcode(db) & 0xff;
    error = sqlite3_errmsg(db);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Progress comes before the events waiting for an uploader.
    if (code == SQLITE_FULL && OutboxGivesWay()) continue;
    return code;
  }
}

bool SettingsStore::DropOldest(long long rows) {
  StatementUse use(connection_->dropOldest);
  use.BindInt(1, rows);
  return use.Step() == SQLITE_DONE;
}

bool SettingsStore::CountDrops(long long dropped) {
  if (dropped + uncountedDrops_ == 0) return true;
  StatementUse use(connection_->addDropped);
  use.BindInt(1, dropped + uncountedDrops_);
  return use.Step() == SQLITE_DONE;
}

bool SettingsStore::OutboxGivesWay() {
  sqlite3* db = connection_->db;
  // Frames the file already took can be written over once they are copied back.
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  std::string count;
  if (QueryText(db, "SELECT count(*) FROM outbox", count) != SQLITE_OK) return false;
  const long long rows = std::atoll(count.c_str());
  if (rows <= 0) return false;
  const long long dropped = std::max(1LL, rows / 2);
  bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  ok = ok && DropOldest(dropped) && CountDrops(dropped);
  if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
    uncountedDrops_ = 0;
    // Said once: on a full disk this happens at every save.
    if (!reportedGaveWay_) {
      reportedGaveWay_ = true;
      log_.Warn("Settings: the file is full; dropped the " + std::to_string(dropped) +
                " oldest outbox events to make room for progress (counted; said once)");
    }
    return true;
  }
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

void SettingsStore::Announce(const std::vector<std::pair<std::string, int>>& written) {
  Committed();
  if (!onWrite) return;
  for (const auto& [key, value] : written) onWrite(key, value);
}

bool SettingsStore::CommitWrites(std::vector<Write> writes) {
  if (writes.empty()) return true;
  if (!pending_.empty()) {
    // Behind earlier writes that are still waiting: the file must see them in order.
    pending_.push_back(std::move(writes));
    return WritePending(false);
  }
  std::vector<std::pair<std::string, int>> written;
  std::string error;
  const int code = WriteBatch(writes, written, error);
  if (code == SQLITE_OK) {
    Announce(written);
    return true;
  }
  const std::string keys = KeyList(writes);
  if (!Transient(code)) {
    log_.Error("Settings: cannot save " + keys + ": " + error + "; nothing was written");
    return false;
  }
  log_.Warn("Settings: cannot save " + keys + " now: " + error +
            "; kept in memory and retried on later frames");
  pending_.push_back(std::move(writes));
  backoff_ = kFirstBackoff;
  nextAttempt_ = Clock::now() + backoff_;
  return false;
}

bool SettingsStore::WritePending(bool logFailure) {
  while (!pending_.empty()) {
    std::vector<std::pair<std::string, int>> written;
    std::string error;
    const int code = WriteBatch(pending_.front(), written, error);
    if (code == SQLITE_OK) {
      pending_.erase(pending_.begin());
      Announce(written);
      continue;
    }
    if (!Transient(code)) {
      log_.Error("Settings: cannot save " + KeyList(pending_.front()) + ": " + error +
                 "; nothing was written");
      pending_.erase(pending_.begin());
      continue;
    }
    if (logFailure) {
      log_.Error("Settings: " + std::to_string(pending_.size()) +
                 " pending writes could not be saved (" + error + "), first " +
                 KeyList(pending_.front()) + "; they are lost with this session");
    }
    return false;
  }
  return true;
}

void SettingsStore::Flush() {
  if (pending_.empty() || Clock::now() < nextAttempt_) return;
  if (WritePending(false)) {
    log_.Info("Settings: the pending writes are saved");
    return;
  }
  backoff_ = std::min<Clock::duration>(backoff_ * 2, kMaxBackoff);
  nextAttempt_ = Clock::now() + backoff_;
}

void SettingsStore::DeleteKey(std::string_view key) {
  // A pending write of the key would bring it back.
  for (std::vector<Write>& batch : pending_)
    std::erase_if(batch, [&](const Write& write) { return write.key == key; });
  StatementUse use(connection_->remove);
  use.BindText(1, key);
  if (use.Step() != SQLITE_DONE) {
    LogFailure("delete", key);
    return;
  }
  Committed();
}

void SettingsStore::AppendOutbox(std::string_view channel, std::string_view payloadJson) {
  if (!IsValidJson(payloadJson)) {
    log_.Error("Outbox: dropped an event for channel \"" + std::string(channel) +
               "\" whose payload is not valid JSON");
    return;
  }
  sqlite3* db = connection_->db;
  long long dropped = 0;
  const bool low = LowOnSpace();
  auto append = [&] {
    if (low) {
      if (!DropOldest(kLowSpaceDrop)) return false;
      dropped += sqlite3_changes64(db);
    }
    {
      StatementUse use(connection_->append);
      use.BindText(1, channel);
      use.BindText(2, payloadJson);
      if (use.Step() != SQLITE_DONE) return false;
    }
    {
      StatementUse use(connection_->trimOutbox);
      use.BindInt(1, kOutboxLimit);
      if (use.Step() != SQLITE_DONE) return false;
      dropped += sqlite3_changes64(db);
    }
    return CountDrops(dropped);
  };
  // A full file makes the outbox give way to itself once; a busy one is not waited for: the
  // event is counted as dropped, since progress, not the outbox, has the frame's patience.
  for (int attempt = 0;; ++attempt) {
    dropped = 0;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK && append() &&
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
      break;
    }
    const int code = sqlite3_errcode(db) & 0xff;
    const std::string error = sqlite3_errmsg(db);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (code == SQLITE_FULL && attempt == 0 && OutboxGivesWay()) continue;
    if (Transient(code)) {
      if (uncountedDrops_++ == 0) {
        log_.Warn("Outbox: cannot append an event for \"" + std::string(channel) + "\" (" + error +
                  "); events are dropped and counted until the file takes them");
      }
    } else {
      log_.Error("Settings: cannot append an outbox event for \"" + std::string(channel) +
                 "\": " + error + "; nothing was written");
    }
    return;
  }
  uncountedDrops_ = 0;
  Committed();
  if (low && !reportedLowSpace_) {
    reportedLowSpace_ = true;
    log_.Warn("Outbox: less than " + std::to_string(kOutboxReserveBytes / 1024) +
              " KB free beside the settings file; the outbox drops its oldest events to leave "
              "the space to progress");
  }
  if (dropped > 0 && !low && !reportedOutboxFull_) {
    reportedOutboxFull_ = true;
    log_.Warn("Outbox: holds " + std::to_string(kOutboxLimit) +
              " events, the most it keeps; the oldest are dropped from now on");
  }
}

bool SettingsStore::LowOnSpace() const {
  if (folder_.empty()) return false;
  struct statvfs space {};
  if (statvfs(folder_.c_str(), &space) != 0) return false;
  return static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < kOutboxReserveBytes;
}

void SettingsStore::LimitPages(int pages) {
  const std::string sql = "PRAGMA max_page_count=" + std::to_string(pages);
  std::string result;
  QueryText(connection_->db, sql.c_str(), result);
}

long long SettingsStore::OutboxDropped() const {
  StatementUse use(connection_->readDropped);
  const int rc = use.Step();
  if (rc == SQLITE_ROW) return sqlite3_column_int64(connection_->readDropped, 0);
  if (rc != SQLITE_DONE) LogFailure("read", "outbox_dropped");
  return 0;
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
