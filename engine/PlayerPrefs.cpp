/*
 * Static facade that forwards each preference call to the one PreferencesStore held in
 * detail::Parts(). The first access creates an in-memory store unless Use has installed one, so
 * Use belongs before any read or write: values set earlier stay behind in the store it replaces.
 */
#include <memory>
#include <string>
#include <utility>

#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/RuntimeParts.h"

namespace engine {

namespace {

std::unique_ptr<PreferencesStore>& CurrentStore() {
  return detail::Parts().prefs;
}

}  // namespace

PlayerPrefs::Batch::Batch() {
  PreferencesStore& store = Store();
  // An id rather than a pointer, since Use may destroy this store while the batch is open.
  storeId_ = store.Id();
  store.BeginBatch();
}

PlayerPrefs::Batch::~Batch() {
  // Goes through CurrentStore, not Store, so that ending a batch never creates a store. The id
  // check keeps it from closing a batch that someone else opened on a replacement.
  std::unique_ptr<PreferencesStore>& store = CurrentStore();
  if (store && store->Id() == storeId_) store->EndBatch();
}

void PlayerPrefs::Use(Owned<PreferencesStore> store) {
  // Destroys the previous store, so references obtained from Store() dangle. Passing null makes
  // the next access start an empty in-memory store.
  CurrentStore().reset(store.release());
}

PreferencesStore& PlayerPrefs::Store() {
  std::unique_ptr<PreferencesStore>& store = CurrentStore();
  if (!store) store = PreferencesStore::InMemory();
  return *store;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue) {
  return Store().GetInt(key, defaultValue);
}
float PlayerPrefs::GetFloat(const std::string& key, float defaultValue) {
  return Store().GetFloat(key, defaultValue);
}
std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue) {
  return Store().GetString(key, defaultValue);
}
void PlayerPrefs::SetInt(const std::string& key, int value) {
  Store().SetInt(key, value);
}
void PlayerPrefs::SetFloat(const std::string& key, float value) {
  Store().SetFloat(key, value);
}
void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
  Store().SetString(key, value);
}
bool PlayerPrefs::HasKey(const std::string& key) {
  return Store().HasKey(key);
}
void PlayerPrefs::DeleteKey(const std::string& key) {
  Store().DeleteKey(key);
}
// The literal-key overloads build the std::string here, so key must not be null.
int PlayerPrefs::GetInt(const char* key, int defaultValue) {
  return GetInt(std::string(key), defaultValue);
}
float PlayerPrefs::GetFloat(const char* key, float defaultValue) {
  return GetFloat(std::string(key), defaultValue);
}
void PlayerPrefs::SetInt(const char* key, int value) {
  SetInt(std::string(key), value);
}
void PlayerPrefs::SetFloat(const char* key, float value) {
  SetFloat(std::string(key), value);
}
bool PlayerPrefs::HasKey(const char* key) {
  return HasKey(std::string(key));
}
void PlayerPrefs::DeleteKey(const char* key) {
  DeleteKey(std::string(key));
}
void PlayerPrefs::DeleteAll() {
  Store().DeleteAll();
}
bool PlayerPrefs::Save() {
  return Store().Save();
}

}  // namespace engine
