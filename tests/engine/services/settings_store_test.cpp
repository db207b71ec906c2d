#include "engine/services/settings_store.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/services/log.h"
#include "support/unprivileged.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SettingsStoreTest : public testing::Test {
 protected:
  SettingsStoreTest() { log_.SetQuiet(true); }
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }

  // The copies Open moved aside, without their -wal and -shm companions.
  std::vector<fs::path> MovedAside() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("settings.db.corrupt-") && !name.ends_with("-wal") &&
          !name.ends_with("-shm")) {
        out.push_back(entry.path());
      }
    }
    return out;
  }

  // Runs `sql` on the store's file through a connection of its own, as a hand edit would.
  void Exec(const std::string& sql) const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // Forks a process that opens the store at path_ and calls `write(store, i)` for i = 1, 2...,
  // reporting each completed call; kills it after `killAfter` calls. Returns the last reported i.
  int WriteUntilKilled(int killAfter, const std::function<void(SettingsStore&, int)>& write) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    EXPECT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Log log;
      log.SetQuiet(true);
      CapturedLog captured(log);
      std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log);
      if (!store || store->InMemory()) _exit(2);
      for (int i = 1; i <= 1'000'000; ++i) {
        write(*store, i);
        if (!captured.lines.empty()) _exit(3);
        if (::write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
      }
      _exit(0);
    }
    close(fds[1]);

    int lastReported = 0;
    bool killed = false;
    char buffer[4096];
    size_t pending = 0;  // bytes of a partly read int carried between reads
    ssize_t n;
    while ((n = read(fds[0], buffer + pending, sizeof buffer - pending)) > 0) {
      const size_t total = pending + static_cast<size_t>(n);
      const size_t whole = total / sizeof(int) * sizeof(int);
      for (size_t offset = 0; offset < whole; offset += sizeof(int)) {
        std::memcpy(&lastReported, buffer + offset, sizeof(int));
      }
      pending = total - whole;
      std::memmove(buffer, buffer + whole, pending);
      if (!killed && lastReported >= killAfter) {
        kill(pid, SIGKILL);
        killed = true;
      }
    }
    close(fds[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "writer exited early with status " << status << " after " << lastReported << " writes";
    return lastReported;
  }

  static inline std::atomic<int> counter_{0};
  fs::path dir_ = fs::temp_directory_path() / ("skydrop-settings-" + std::to_string(getpid()) +
                                               "-" + std::to_string(counter_++));
  std::string path_ = (dir_ / "save" / "settings.db").string();
  Log log_;
};

TEST_F(SettingsStoreTest, ReadsWritesAndDeletes) {
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(":memory:", log_);
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetInt("volume", 7), 7);
  EXPECT_FALSE(store->HasKey("volume"));

  store->SetInt("volume", 3);
  store->SetInt("volume", 5);
  EXPECT_TRUE(store->HasKey("volume"));
  EXPECT_EQ(store->GetInt("volume", 7), 5);

  store->DeleteKey("volume");
  EXPECT_FALSE(store->HasKey("volume"));
  EXPECT_EQ(store->GetInt("volume", 7), 7);
}

TEST_F(SettingsStoreTest, AwkwardKeysAndValuesRoundTrip) {
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(":memory:", log_);
  CapturedLog captured(log_);
  const std::pair<std::string_view, int> cases[] = {
      {"", 1},
      {"'); DROP TABLE settings; --", 2},
      {"level.3.stars", INT_MIN},
      {"\xc3\xa9t\xc3\xa9", INT_MAX},
      {std::string_view("nul\0key", 7), -4},
  };
  for (const auto& [key, value] : cases) store->SetInt(key, value);
  for (const auto& [key, value] : cases) EXPECT_EQ(store->GetInt(key, 99), value) << key;
  EXPECT_FALSE(store->HasKey("nul"));
  EXPECT_TRUE(captured.lines.empty());
}

TEST_F(SettingsStoreTest, ObserverSeesEachWrite) {
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(":memory:", log_);
  std::vector<std::pair<std::string, int>> writes;
  store->onWrite = [&](std::string_view key, int value) { writes.emplace_back(key, value); };
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  EXPECT_EQ(writes, (std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}}));
}

TEST_F(SettingsStoreTest, SettingsAndOutboxPersistAcrossReopen) {
  {
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
    ASSERT_FALSE(store->InMemory());
    store->SetInt("best", 1200);
    store->AppendOutbox("score", R"({"value": 1200})");
    store->AppendOutbox("achievement", R"({"id": "first"})");
  }
  CapturedLog captured(log_);
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
  EXPECT_EQ(store->GetInt("best"), 1200);
  using Events = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(store->ReadOutbox(),
            (Events{{"score", R"({"value": 1200})"}, {"achievement", R"({"id": "first"})"}}));

  store->AppendOutbox("score", "{not json");
  EXPECT_EQ(store->ReadOutbox().size(), 2u);
  EXPECT_EQ(captured.Count(LogLevel::Error, "not valid JSON"), 1);
}

TEST_F(SettingsStoreTest, GarbageFileIsMovedAsideAndReplaced) {
  fs::create_directories(fs::path(path_).parent_path());
  const std::string garbage(4096, '\x5a');
  std::ofstream(path_, std::ios::binary) << garbage;
  std::ofstream(path_ + "-wal", std::ios::binary) << "stale wal";

  CapturedLog captured(log_);
  {
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->InMemory());
    EXPECT_EQ(store->GetInt("volume", 8), 8);
    store->SetInt("volume", 2);
  }

  const std::vector<fs::path> moved = MovedAside();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(ReadFile(moved[0]), garbage);
  EXPECT_EQ(ReadFile(moved[0].string() + "-wal"), "stale wal");

  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_EQ(captured.lines[0].level, LogLevel::Warning);
  EXPECT_NE(captured.lines[0].text.find(path_), std::string::npos) << captured.lines[0].text;
  EXPECT_NE(captured.lines[0].text.find("moved it to " + moved[0].string()), std::string::npos)
      << captured.lines[0].text;

  captured.lines.clear();
  std::unique_ptr<SettingsStore> reopened = SettingsStore::Open(path_, log_);
  EXPECT_EQ(reopened->GetInt("volume", 8), 2);
  EXPECT_TRUE(captured.lines.empty());
}

// Damage behind an intact "SQLite format 3" header is only found by querying the file.
TEST_F(SettingsStoreTest, DamagedDatabaseIsFoundByQuerying) {
  struct Case {
    const char* what;
    std::streamoff offset;
  };
  for (const Case c : {Case{"page size and schema page", 16}, Case{"settings table page", 4096}}) {
    SettingsStore::Open(path_, log_)->SetInt("volume", 1);
    {
      std::fstream file(path_, std::ios::binary | std::ios::in | std::ios::out);
      file.seekp(c.offset);
      const std::string garbage(4096, '\x5a');
      file.write(garbage.data(), garbage.size());
    }
    CapturedLog captured(log_);
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
    EXPECT_FALSE(store->InMemory()) << c.what;
    EXPECT_EQ(store->GetInt("volume", 8), 8) << c.what;
    EXPECT_EQ(captured.Count(LogLevel::Warning, "moved it to " + path_ + ".corrupt-"), 1) << c.what;
    EXPECT_EQ(MovedAside().size(), 1u) << c.what;
    store.reset();
    fs::remove_all(fs::path(path_).parent_path());
  }
}

TEST_F(SettingsStoreTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
  fs::create_directories(fs::path(path_).parent_path());
  for (const char* garbage : {"first garbage file bytes", "second garbage file bytes"}) {
    std::ofstream(path_, std::ios::binary) << garbage;
    ASSERT_FALSE(SettingsStore::Open(path_, log_)->InMemory());
  }
  std::vector<std::string> contents;
  for (const fs::path& moved : MovedAside()) contents.push_back(ReadFile(moved));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents,
            (std::vector<std::string>{"first garbage file bytes", "second garbage file bytes"}));
}

TEST_F(SettingsStoreTest, UnusablePathFallsBackToMemory) {
  std::ofstream(dir_ / "plain-file") << "x";
  const std::string path = (dir_ / "plain-file" / "settings.db").string();
  CapturedLog captured(log_);
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(path, log_);
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->InMemory());
  EXPECT_EQ(captured.Count(LogLevel::Error, path), 1);
  store->SetInt("volume", 4);
  EXPECT_EQ(store->GetInt("volume"), 4);
}

// A writer process is killed mid-stream; every write it reported as done must survive.
TEST_F(SettingsStoreTest, CommittedWritesSurviveKill) {
  const int lastReported =
      WriteUntilKilled(150, [](SettingsStore& store, int i) { store.SetInt("n_k", i); });

  CapturedLog captured(log_);
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
  EXPECT_FALSE(store->InMemory());
  EXPECT_TRUE(captured.lines.empty()) << captured.lines[0].text;
  const int stored = store->GetInt("n_k");
  EXPECT_GE(stored, lastReported);
  EXPECT_LE(stored, lastReported + 1);  // only the write in flight may be lost or kept
}

// Each kind of thing the settings path may name, and what Open must make of it. Anything that is
// not a damaged regular file must stay exactly where and what it was.
TEST_F(SettingsStoreTest, WhatThePathNamesDecidesTheOutcome) {
  enum class Outcome { Opened, MovedAside, InMemory };
  struct Case {
    const char* what;
    // Prepares the path (path_ or another) and returns it.
    std::function<std::string()> make;
    Outcome outcome;
    std::string logged;  // fragment of the one line logged; "" for none
    int volume = 8;      // what the opened store reads: 8 is the default, 3 the stored value
  };
  const std::string dir = fs::path(path_).parent_path().string();
  auto healthy = [this](const std::string& path) {
    SettingsStore::Open(path, log_)->SetInt("volume", 3);
    return path;
  };
  int pipeFd = -1;
  const Case cases[] = {
      {"missing file", [&] { return path_; }, Outcome::Opened, ""},
      {"healthy store", [&] { return healthy(path_); }, Outcome::Opened, "", 3},
      {"link to a healthy store",
       [&] {
         healthy(dir + "/real.db");
         fs::create_symlink("real.db", path_);
         return path_;
       },
       Outcome::Opened, "", 3},
      {"garbage",
       [&] {
         std::ofstream(path_, std::ios::binary) << std::string(3000, 'x');
         return path_;
       },
       Outcome::MovedAside, "moved it to"},
      {"link to garbage",  // the target is moved aside beside itself; the link stays
       [&] {
         std::ofstream(path_, std::ios::binary) << std::string(3000, 'x');
         fs::create_symlink("settings.db", dir + "/link.db");
         return dir + "/link.db";
       },
       Outcome::MovedAside, "moved it to " + path_ + ".corrupt-"},
      {"truncated store",
       [&] {
         healthy(path_);
         fs::resize_file(path_, 1000);
         return path_;
       },
       Outcome::MovedAside, "moved it to"},
      {"FIFO",
       [&] {
         EXPECT_EQ(mkfifo(path_.c_str(), 0600), 0);
         // Held open and filled, so an Open that wrongly reads it fails here instead of hanging.
         pipeFd = open(path_.c_str(), O_RDWR | O_NONBLOCK);
         const std::string filler(4096, 'z');
         while (write(pipeFd, filler.data(), filler.size()) > 0) {
         }
         return path_;
       },
       Outcome::InMemory, "a FIFO"},
      {"character device",
       [&]() -> std::string {
         // A twin of /dev/null where the test may make one; the real one otherwise.
         if (mknod(path_.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) return path_;
         return "/dev/null";
       },
       Outcome::InMemory, "a character device"},
      {"directory",
       [&] {
         fs::create_directories(path_);
         return path_;
       },
       Outcome::InMemory, "a directory"},
      {"socket",
       [&] {
         const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
         EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(fd);
         return path_;
       },
       Outcome::InMemory, "a socket"},
      {"link to a FIFO",
       [&] {
         EXPECT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
         fs::create_symlink("fifo", path_);
         return path_;
       },
       Outcome::InMemory, "a symbolic link to a FIFO"},
      {"dangling link",
       [&] {
         fs::create_symlink("nowhere.db", path_);
         return path_;
       },
       Outcome::InMemory, "symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = c.make();
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before) == 0, std::string(c.what) != "missing file");

    CapturedLog captured(log_);
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(path, log_);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->InMemory(), c.outcome == Outcome::InMemory);
    EXPECT_EQ(MovedAside().size(), c.outcome == Outcome::MovedAside ? 1u : 0u);
    if (!c.logged.empty()) {
      ASSERT_EQ(captured.lines.size(), 1u);
      EXPECT_NE(captured.lines[0].text.find(c.logged), std::string::npos) << captured.lines[0].text;
      if (c.outcome == Outcome::InMemory) {
        EXPECT_EQ(captured.lines[0].level, LogLevel::Error);
        EXPECT_NE(captured.lines[0].text.find(path + ": "), std::string::npos);
        EXPECT_NE(captured.lines[0].text.find("will not be saved"), std::string::npos);
      }
    } else {
      EXPECT_TRUE(captured.lines.empty()) << captured.lines[0].text;
    }
    EXPECT_EQ(store->GetInt("volume", 8), c.volume);
    store->SetInt("volume", 4);
    EXPECT_EQ(store->GetInt("volume"), 4);
    store.reset();

    if ((c.outcome != Outcome::MovedAside || S_ISLNK(before.st_mode)) && before.st_ino != 0) {
      struct stat after {};
      ASSERT_EQ(lstat(path.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    }
    if (c.outcome != Outcome::InMemory) {
      EXPECT_EQ(SettingsStore::Open(path, log_)->GetInt("volume"), 4);  // the write was kept
    }
    if (pipeFd >= 0) close(pipeFd);
    pipeFd = -1;
  }
}

// A healthy store the user may not read or write is left alone: the run goes on in memory. Root
// reads and writes anything, so when run as root the check runs in a child as "nobody".
TEST_F(SettingsStoreTest, StoreWithoutAccessIsLeftUntouched) {
  for (const mode_t mode : {0000, 0444}) {
    SCOPED_TRACE(mode);
    fs::remove_all(dir_);
    fs::create_directories(fs::path(path_).parent_path());
    SettingsStore::Open(path_, log_)->SetInt("volume", 3);
    ASSERT_EQ(chmod(path_.c_str(), mode), 0);
    // The folder is the user's own, so nothing but the file's mode stands in the way.
    const std::string folder = fs::path(path_).parent_path().string();
    if (geteuid() == 0) {
      ASSERT_EQ(chown(folder.c_str(), testing_support::kNobody, testing_support::kNobody), 0);
    }
    struct stat before {};
    ASSERT_EQ(stat(path_.c_str(), &before), 0);

    // 0 when the store kept to memory and said why; otherwise which check failed.
    auto check = [this](Log& log) {
      CapturedLog captured(log);
      std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log);
      if (!store) return 1;
      if (!store->InMemory()) return 2;
      if (captured.Count(LogLevel::Error, "will not be saved") != 1) return 3;
      if (captured.Count(LogLevel::Warning, "moved it to") != 0) return 4;
      if (captured.Count(LogLevel::Error, "unreadable") != 0) return 6;
      store->SetInt("volume", 4);
      return store->GetInt("volume") == 4 ? 0 : 5;
    };
    EXPECT_EQ(testing_support::RunUnprivileged([&] {
                Log log;
                log.SetQuiet(true);
                return check(log);
              }),
              0);

    struct stat after {};
    ASSERT_EQ(stat(path_.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_TRUE(MovedAside().empty());
    ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
    EXPECT_EQ(SettingsStore::Open(path_, log_)->GetInt("volume"), 3);
  }
}

TEST_F(SettingsStoreTest, WronglyTypedValueCountsAsMissingAndIsReportedOnce) {
  struct Case {
    const char* stored;  // SQL literal
    const char* found;   // how the log line describes it
  };
  const Case cases[] = {
      {"'abc'", "the text 'abc'"},
      {"2.5", "the real number 2.5"},
      {"x'00ff'", "a blob of 2 bytes"},
      {"1e30", "the real number 1e+30"},
      {"1099511627776", "the integer 1099511627776, outside the int range"},
      {"-2147483649", "the integer -2147483649, outside the int range"},
  };
  SettingsStore::Open(path_, log_).reset();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Exec(std::string("INSERT OR REPLACE INTO settings (key, value) VALUES ('level', ") + c.stored +
         ")");
    CapturedLog captured(log_);
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
    EXPECT_EQ(store->GetInt("level", 7), 7);
    EXPECT_FALSE(store->HasKey("level"));
    EXPECT_EQ(store->GetInt("level", 9), 9);
    ASSERT_EQ(captured.lines.size(), 1u);
    EXPECT_EQ(captured.lines[0].level, LogLevel::Warning);
    EXPECT_NE(captured.lines[0].text.find("\"level\" holds " + std::string(c.found)),
              std::string::npos)
        << captured.lines[0].text;
    store->SetInt("level", 2);  // a fresh write replaces it
    EXPECT_EQ(store->GetInt("level", 7), 2);
  }
}

TEST_F(SettingsStoreTest, BatchWritesTogetherOnlyOnCommit) {
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
  store->SetInt("a", 1);
  std::vector<std::pair<std::string, int>> writes;
  store->onWrite = [&](std::string_view key, int value) { writes.emplace_back(key, value); };
  {
    SettingsStore::Batch dropped(*store);
    dropped.SetInt("a", 5);
    dropped.SetInt("z", 5);
  }
  EXPECT_EQ(store->GetInt("a"), 1);
  EXPECT_FALSE(store->HasKey("z"));

  SettingsStore::Batch batch(*store);
  batch.SetInt("b", 2);
  batch.SetInt("a", 3);
  batch.SetInt("b", 4);
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_TRUE(writes.empty());
  EXPECT_TRUE(batch.Commit());
  EXPECT_EQ(writes, (std::vector<std::pair<std::string, int>>{{"b", 4}, {"a", 3}}));
  store.reset();
  store = SettingsStore::Open(path_, log_);
  EXPECT_EQ(store->GetInt("a"), 3);
  EXPECT_EQ(store->GetInt("b"), 4);
}

// The file refuses the second of three writes: the first must be rolled back with it.
TEST_F(SettingsStoreTest, FailedBatchChangesNoKey) {
  {
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
    for (const char* key : {"a", "b", "c"}) store->SetInt(key, 1);
  }
  Exec(
      "CREATE TRIGGER refuse_insert BEFORE INSERT ON settings WHEN NEW.key = 'b' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
      "CREATE TRIGGER refuse_update BEFORE UPDATE ON settings WHEN NEW.key = 'b' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
  int heard = 0;
  store->onWrite = [&](std::string_view, int) { ++heard; };
  CapturedLog captured(log_);
  SettingsStore::Batch batch(*store);
  for (const char* key : {"a", "b", "c"}) batch.SetInt(key, 2);
  EXPECT_FALSE(batch.Commit());
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(captured.Count(LogLevel::Error, "refused"), 1);
  for (const char* key : {"a", "b", "c"}) EXPECT_EQ(store->GetInt(key), 1) << key;
  store->SetInt("a", 3);  // the store is usable afterwards, outside any transaction
  store.reset();
  EXPECT_EQ(SettingsStore::Open(path_, log_)->GetInt("a"), 3);
}

// A writer of key pairs is killed at an arbitrary point: both keys always hold the same pass.
TEST_F(SettingsStoreTest, BatchSurvivesKillWholeOrNotAtAll) {
  const int lastReported = WriteUntilKilled(100, [](SettingsStore& store, int i) {
    SettingsStore::Batch batch(store);
    batch.SetInt("n_pass", i);
    batch.SetInt("n_stage", i);
    batch.Commit();
  });
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
  const int pass = store->GetInt("n_pass");
  EXPECT_EQ(store->GetInt("n_stage"), pass);
  EXPECT_GE(pass, lastReported);
  EXPECT_LE(pass, lastReported + 1);
}

// An outbox nobody drains keeps the newest events and counts the rest, even one grown by an
// older build.
TEST_F(SettingsStoreTest, OutboxKeepsTheNewestEventsAndCountsTheDropped) {
  constexpr int kLimit = SettingsStore::kOutboxLimit;
  SettingsStore::Open(path_, log_).reset();
  Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
       std::to_string(kLimit + 2) +
       ") INSERT INTO outbox (channel, payload) SELECT 'old', i FROM n");
  CapturedLog captured(log_);
  {
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
    EXPECT_EQ(store->OutboxDropped(), 0);
    store->AppendOutbox("new", "1");
    store->AppendOutbox("new", "2");
    const auto events = store->ReadOutbox();
    ASSERT_EQ(events.size(), static_cast<size_t>(kLimit));
    EXPECT_EQ(events.front(), (std::pair<std::string, std::string>{"old", "5"}));
    EXPECT_EQ(events.back(), (std::pair<std::string, std::string>{"new", "2"}));
    EXPECT_EQ(store->OutboxDropped(), 4);
  }
  EXPECT_EQ(captured.Count(LogLevel::Warning, "oldest are dropped"), 1);
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
  EXPECT_EQ(store->OutboxDropped(), 4);
  store->AppendOutbox("new", "3");
  EXPECT_EQ(store->OutboxDropped(), 5);
  EXPECT_EQ(store->ReadOutbox().size(), static_cast<size_t>(kLimit));
}

// Another process holds the write lock: a step taken meanwhile is shown at once, kept, and written
// once the lock is free, counted on top of what the other writer stored in between.
TEST_F(SettingsStoreTest, StepOnABusyFileIsKeptAndCountedOnTopOfTheOtherWriter) {
  std::unique_ptr<SettingsStore> game = SettingsStore::Open(path_, log_);
  std::unique_ptr<SettingsStore> other = SettingsStore::Open(path_, log_);
  ASSERT_FALSE(game->InMemory());
  game->SetInt("n_level", 1);
  std::vector<std::pair<std::string, int>> heard;
  game->onWrite = [&](std::string_view key, int value) { heard.emplace_back(key, value); };

  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  CapturedLog captured(log_);
  SettingsStore::Batch step(*game);
  step.AddInt("n_level", 1, 1);
  step.SetInt("n_stage", 4);
  EXPECT_FALSE(step.Commit());
  EXPECT_EQ(game->PendingWrites(), 1u);
  EXPECT_EQ(game->GetInt("n_level"), 2);
  EXPECT_EQ(game->GetInt("n_stage"), 0 + 4);
  EXPECT_TRUE(game->HasKey("n_stage"));
  EXPECT_EQ(captured.Count(LogLevel::Warning, "kept in memory"), 1);
  game->SetInt("n_volume", 3);  // queued behind the step, not written before it
  EXPECT_EQ(game->PendingWrites(), 2u);
  EXPECT_TRUE(heard.empty());
  ASSERT_EQ(sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(locker);

  SettingsStore::Batch otherStep(*other);
  otherStep.AddInt("n_level", 1, 1);
  EXPECT_TRUE(otherStep.Commit());
  EXPECT_EQ(other->GetInt("n_level"), 2);

  for (int i = 0; i < 500 && game->PendingWrites() > 0; ++i) {
    game->Flush();
    usleep(10'000);
  }
  EXPECT_EQ(game->PendingWrites(), 0u);
  EXPECT_EQ(heard, (std::vector<std::pair<std::string, int>>{
                       {"n_level", 3}, {"n_stage", 4}, {"n_volume", 3}}));
  EXPECT_EQ(captured.Count(LogLevel::Error), 0);
  game.reset();
  other.reset();
  std::unique_ptr<SettingsStore> reopened = SettingsStore::Open(path_, log_);
  EXPECT_EQ(reopened->GetInt("n_level"), 3);
  EXPECT_EQ(reopened->GetInt("n_stage"), 4);
  EXPECT_EQ(reopened->GetInt("n_volume"), 3);
}

// A store closed while the lock is still held says what it could not save.
TEST_F(SettingsStoreTest, WritesStillPendingAtCloseAreReportedLost) {
  std::unique_ptr<SettingsStore> game = SettingsStore::Open(path_, log_);
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &locker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  game->SetInt("n_level", 7);
  CapturedLog captured(log_);
  game.reset();
  EXPECT_EQ(captured.Count(LogLevel::Error, "could not be saved"), 1);
  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
}

// A file at its size limit, filled by the outbox: every progress write still lands, the outbox
// drops its oldest events for it and counts them.
TEST_F(SettingsStoreTest, FullFileGivesTheOutboxWayToProgress) {
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
  store->LimitPages(24);
  const std::string payload = R"({"pad": ")" + std::string(400, 'x') + R"("})";
  CapturedLog captured(log_);
  for (int level = 1; level <= 5; ++level) {
    for (int i = 0; i < 80; ++i) store->AppendOutbox("social", payload);
    SettingsStore::Batch step(*store);
    step.AddInt("n_cumulativeStages", 1, 1);
    step.SetInt("n_lastPlayedStage", level);
    EXPECT_TRUE(step.Commit()) << level;
    // New keys need new pages, which only the outbox can give.
    for (int key = 0; key < 20; ++key)
      store->SetInt("n_best_" + std::to_string(level * 100 + key), key);
  }
  EXPECT_EQ(store->PendingWrites(), 0u);
  EXPECT_EQ(captured.Count(LogLevel::Error), 0);
  EXPECT_GT(store->OutboxDropped(), 0);
  EXPECT_GE(captured.Count(LogLevel::Warning, "to make room for progress"), 1);
  store.reset();
  store = SettingsStore::Open(path_, log_);
  EXPECT_EQ(store->GetInt("n_cumulativeStages"), 6);
  EXPECT_EQ(store->GetInt("n_lastPlayedStage"), 5);
  EXPECT_EQ(store->GetInt("n_best_519"), 19);
}

// A file that can be read but not written shows its progress; the session's changes stay in
// memory and the file is left as it was.
TEST_F(SettingsStoreTest, ReadOnlyFileShowsItsProgress) {
  struct Case {
    const char* what;
    mode_t fileMode, folderMode;
  };
  const Case cases[] = {{"read-only file", 0444, 0755}, {"read-only folder too", 0444, 0555}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(fs::path(path_).parent_path());
    SettingsStore::Open(path_, log_)->SetInt("n_cumulativeStages", 5);
    const std::string folder = fs::path(path_).parent_path().string();
    if (geteuid() == 0) {
      ASSERT_EQ(chown(folder.c_str(), testing_support::kNobody, testing_support::kNobody), 0);
    }
    ASSERT_EQ(chmod(path_.c_str(), c.fileMode), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    EXPECT_EQ(testing_support::RunUnprivileged([&] {
                Log log;
                log.SetQuiet(true);
                CapturedLog captured(log);
                std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log);
                if (!store || !store->InMemory() || !store->ReadOnlyFile()) return 1;
                if (store->GetInt("n_cumulativeStages", 1) != 5) return 2;
                if (captured.Count(LogLevel::Error, "its settings are read") != 1) return 3;
                if (captured.lines.size() != 1) return 4;
                store->SetInt("n_cumulativeStages", 6);
                return store->GetInt("n_cumulativeStages") == 6 ? 0 : 5;
              }),
              0);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path_.c_str(), 0600), 0);
    EXPECT_EQ(SettingsStore::Open(path_, log_)->GetInt("n_cumulativeStages"), 5);
  }
}

}  // namespace
}  // namespace sky
