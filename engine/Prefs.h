#pragma once
// The game's preferences: the PlayerPrefs facade over the current store. The store itself (opening a file,
// batches on one store, the dump) is engine/PreferencesStore.h.
#include "engine/Owned.h"
#include "engine/StringFwd.h"

namespace engine {

// The store's contents as JSON; defined in engine/PrefsDump.h, which callers of Dump() include.
struct PrefsDump;
class PreferencesStore;

// The game's static facade: every call goes to the current store.
class PlayerPrefs {
 public:
  // A batch on the current store (see PreferencesStore::Batch). Safe across Use: when the store it
  // opened on has been replaced, its end does nothing to the new one.
  class Batch {
   public:
    Batch();
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    unsigned long long storeId_;
  };

  // Replaces the current store. Takes the std::unique_ptr that PreferencesStore::Open gives (or null).
  static void Use(Owned<PreferencesStore> store);
  static PreferencesStore& Store();  // an in-memory store is created on first use when none is set
  static int GetInt(const std::string& key, int defaultValue = 0);
  static float GetFloat(const std::string& key, float defaultValue = 0.0f);
  static std::string GetString(const std::string& key, const std::string& defaultValue = "");
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  // The same for a key given as text (a literal or a constant of core/PrefKeys.h), so a caller that only
  // reads and writes numbers needs no <string>.
  static int GetInt(const char* key, int defaultValue = 0);
  static float GetFloat(const char* key, float defaultValue = 0.0f);
  static void SetInt(const char* key, int value);
  static void SetFloat(const char* key, float value);
  static bool HasKey(const char* key);
  static void DeleteKey(const char* key);
  static void DeleteAll();
  static bool Save();
};

}  // namespace engine
