#include "platform/services/settings_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/services/log.h"

namespace sky {
namespace {

namespace fs = std::filesystem;

// Returns the file byte for byte; binary mode and stream buffer iterators keep whitespace. A file
// that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SettingsStoreTest : public testing::Test {
 protected:
  SettingsStoreTest() { log_.SetQuiet(true); }
  // Makes only the outer folder. The "save" folder that holds the database is left out, so Open
  // has to create it, and tests that plant a file there first must create it themselves.
  void SetUp() override { fs::create_directories(dir_); }
  void TearDown() override { fs::remove_all(dir_); }

  // The copies Open moved aside, without their -wal and -shm companions.
  std::vector<fs::path> MovedAside() const {
    // The folder of path_ must exist, or the directory iterator throws. Names are matched by
    // prefix because the ending that Open adds is not fixed.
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

  // Together with the process id this gives each fixture object a folder of its own, also when
  // several test processes run at once.
  static inline std::atomic<int> counter_{0};
  // Declared after counter_ and before path_, which is built from it; members are initialised in
  // order of declaration.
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
  // The quote in the second key would end a string literal if keys were pasted into SQL text. The
  // last key is given with its length, 7, because a plain literal would stop at the zero byte.
  const std::pair<std::string_view, int> cases[] = {
      {"", 1},
      {"'); DROP TABLE settings; --", 2},
      {"level.3.stars", INT_MIN},
      {"\xc3\xa9t\xc3\xa9", INT_MAX},
      {std::string_view("nul\0key", 7), -4},
  };
  // All keys are written before any is read, so two keys that were taken for the same one would
  // show up as a wrong value.
  for (const auto& [key, value] : cases) store->SetInt(key, value);
  for (const auto& [key, value] : cases) EXPECT_EQ(store->GetInt(key, 99), value) << key;
  // A key cut at its zero byte would have been stored as "nul".
  EXPECT_FALSE(store->HasKey("nul"));
  EXPECT_TRUE(captured.lines.empty());
}

TEST_F(SettingsStoreTest, ObserverSeesEachWrite) {
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(":memory:", log_);
  std::vector<std::pair<std::string, int>> writes;
  // Copies each key into a string, so the record does not depend on how long the view stays valid.
  store->onWrite = [&](std::string_view key, int value) { writes.emplace_back(key, value); };
  store->SetInt("a", 1);
  store->SetInt("b", 2);
  EXPECT_EQ(writes, (std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}}));
}

TEST_F(SettingsStoreTest, SettingsAndOutboxPersistAcrossReopen) {
  {
    // The inner scope closes this store before the file is opened again, so the values below come
    // from disk.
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

  // An invalid payload is refused with one error, and the two events already stored stay as they
  // were.
  store->AppendOutbox("score", "{not json");
  EXPECT_EQ(store->ReadOutbox().size(), 2u);
  EXPECT_EQ(captured.Count(LogLevel::Error, "not valid JSON"), 1);
}

TEST_F(SettingsStoreTest, GarbageFileIsMovedAsideAndReplaced) {
  fs::create_directories(fs::path(path_).parent_path());
  const std::string garbage(4096, '\x5a');
  std::ofstream(path_, std::ios::binary) << garbage;
  // The write-ahead log belongs to the damaged database, so it has to move along with it; left in
  // place, it would sit beside the new database under the matching name.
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

  // The listener is still attached, so an empty list afterwards shows that the replacement opens
  // without complaint.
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
  // Offset 16 is the first byte after SQLite's 16-byte magic string, so the file still looks like
  // a database. Offset 4096 leaves the first 4096 bytes whole and damages what follows.
  for (const Case c : {Case{"page size and schema page", 16}, Case{"settings table page", 4096}}) {
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // it is overwritten.
    SettingsStore::Open(path_, log_)->SetInt("volume", 1);
    {
      // Opening for both reading and writing keeps the existing content; an output stream alone
      // would truncate the file and lose the intact header.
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
    // The store is closed and its folder removed so that the next case starts clean; a copy left
    // from this one would break the count of exactly one.
    store.reset();
    fs::remove_all(fs::path(path_).parent_path());
  }
}

TEST_F(SettingsStoreTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
  fs::create_directories(fs::path(path_).parent_path());
  // Each round overwrites the healthy database that the round before left at path_, so the second
  // Open has to find a free name next to the first copy.
  for (const char* garbage : {"first garbage file bytes", "second garbage file bytes"}) {
    std::ofstream(path_, std::ios::binary) << garbage;
    ASSERT_FALSE(SettingsStore::Open(path_, log_)->InMemory());
  }
  std::vector<std::string> contents;
  for (const fs::path& moved : MovedAside()) contents.push_back(ReadFile(moved));
  // Directory order is unspecified, so the contents are sorted before comparing.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents,
            (std::vector<std::string>{"first garbage file bytes", "second garbage file bytes"}));
}

TEST_F(SettingsStoreTest, UnusablePathFallsBackToMemory) {
  // A regular file stands where the path needs a folder, so the database can neither be found nor
  // created there.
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
  constexpr int kWrites = 1'000'000;
  constexpr int kKillAfter = 150;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    Log log;
    log.SetQuiet(true);
    CapturedLog captured(log);
    std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log);
    if (!store || store->InMemory()) _exit(2);
    for (int i = 1; i <= kWrites; ++i) {
      store->SetInt("n_k", i);
      if (!captured.lines.empty()) _exit(3);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(4);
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
    if (!killed && lastReported >= kKillAfter) {
      kill(pid, SIGKILL);
      killed = true;
    }
  }
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "writer exited early with status " << status << " after " << lastReported << " writes";

  CapturedLog captured(log_);
  std::unique_ptr<SettingsStore> store = SettingsStore::Open(path_, log_);
  EXPECT_FALSE(store->InMemory());
  EXPECT_TRUE(captured.lines.empty()) << captured.lines[0].text;
  const int stored = store->GetInt("n_k");
  EXPECT_GE(stored, lastReported);
  EXPECT_LE(stored, lastReported + 1);  // only the write in flight may be lost or kept
}

}  // namespace
}  // namespace sky
