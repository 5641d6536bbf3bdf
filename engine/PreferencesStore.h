#pragma once
// The preferences store itself: opening, the file's problems, batches and the dump. Game code reads and
// writes through the facade in engine/Prefs.h; this header is for the code that opens stores and hands
// them to PlayerPrefs::Use.
#include <memory>
#include <string>

#include "engine/Prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Persistent key-value preferences in SQLite, one row per key and type, so one key can hold an int, a
// float and a string side by side and each getter sees only its own type. Every set is its own
// committed transaction: a crash right after a set loses nothing. Writes that belong together (a
// completed level: its coins, its mark and the next level) go into one Batch, which commits them at
// once: a crash before its end keeps none of them, after it all.
class PreferencesStore {
 public:
  // Writes made while a batch is open are committed together when the outermost batch ends; a batch
  // opened inside another joins it. Reads inside a batch see its writes. Must not outlive the store.
  class Batch {
   public:
    explicit Batch(PreferencesStore& store) : store_(store) { store_.BeginBatch(); }
    ~Batch() { store_.EndBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PreferencesStore& store_;
  };

  // A store backed by the SQLite file at path ("" or ":memory:" = in memory). A file that exists but is
  // not a valid store (not SQLite, damaged, a database of something else, a prefs table of another shape)
  // is moved aside to "<path>.corrupt-<N>" (first free N) with a logged error, and the store starts
  // empty; an empty file is a new store. A file that can be read but not written (permissions, a
  // read-only medium) is read into memory: the game plays on with its progress, IsReadOnly() is true and
  // nothing reaches the file. When the file cannot be used at all (unreadable, no such folder) the store
  // lives in memory; Path() then reports ":memory:". Either way Problem() says why, once logged. Never
  // returns null.
  static std::unique_ptr<PreferencesStore> Open(const std::string& path);
  static std::unique_ptr<PreferencesStore> InMemory();
  ~PreferencesStore();

  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  int GetInt(const std::string& key, int defaultValue = 0) const;
  float GetFloat(const std::string& key, float defaultValue = 0.0f) const;
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);
  bool HasKey(const std::string& key) const;  // any type
  void DeleteKey(const std::string& key);     // every type of the key
  void DeleteAll();
  // Forces everything to disk; inside a batch, done when the batch commits. True only when what was
  // written is in the file: false for a store in memory, a read-only one or a failed checkpoint.
  bool Save();

  // The explicit form of Batch. EndBatch of the outermost batch commits and says whether it did; an
  // inner EndBatch, or one without a batch, returns true and does nothing.
  void BeginBatch();
  bool EndBatch();
  bool InBatch() const { return batchDepth_ > 0; }
  // Transactions committed on this store so far, one per set outside a batch and one per batch.
  unsigned long long Commits() const { return commits_; }
  // Tells stores apart for callers that hold on to one across PlayerPrefs::Use.
  unsigned long long Id() const { return id_; }

  const std::string& Path() const { return path_; }
  bool IsInMemory() const { return inMemory_; }
  bool IsReadOnly() const { return readOnly_; }
  // Why progress is not being saved, in words for the player ("the save file is read-only"); empty
  // while the store keeps what it is given (and for a store that was asked to live in memory).
  const std::string& Problem() const { return problem_; }
  // Why the file asked for could not be used at all ("the folder /x does not exist"); empty otherwise.
  const std::string& OpenError() const { return openError_; }

  // Every key with the types it holds, keys sorted:
  // {"KEY": {"int": 1, "float": 0.0, "string": "..."}}, only the types present.
  PrefsDump Dump() const;

 private:
  PreferencesStore(sqlite3* db, std::string path, bool inMemory);
  // An in-memory store standing in for the file at path, which cannot be used as it is.
  static std::unique_ptr<PreferencesStore> Fallback(const std::string& path, const std::string& reason);
  // fileAlone: read the file as it stands, without any side file SQLite keeps beside it.
  static std::unique_ptr<PreferencesStore> ReadOnlyCopy(const std::string& path, bool fileAlone = false);
  bool Prepare(std::string* error);
  // Positions get_ on the row of (key, type); true when that slot is present. The caller resets get_.
  bool Find(const std::string& key, int type) const;
  // Steps a write statement whose parameters are bound; logs the SQLite message when it fails.
  void Run(sqlite3_stmt* statement, const std::string& what);
  // Whether a write may go ahead: false inside a batch that SQLite has already rolled back, so the rest
  // of the batch cannot be committed on its own.
  bool BatchUsable(const std::string& what);
  bool Exec(const char* sql, const std::string& what);

  sqlite3* db_ = nullptr;
  std::string path_;
  bool inMemory_ = true;
  bool readOnly_ = false;
  std::string problem_;
  std::string openError_;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* has_ = nullptr;
  sqlite3_stmt* deleteKey_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  sqlite3_stmt* dump_ = nullptr;
  int batchDepth_ = 0;
  bool batchLost_ = false;
  bool saveWhenCommitted_ = false;
  unsigned long long id_ = 0;
  unsigned long long commits_ = 0;
};

}  // namespace engine
