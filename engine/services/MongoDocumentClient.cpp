// The real document-database client over libmongoc. A single-threaded client tries the servers once,
// so an unreachable or silent server costs at most the connect and selection timeouts, both capped.
#include <algorithm>
#include <atomic>
#include <memory>

#include "engine/Log.h"
#include "engine/services/DocumentDatabase.h"

#if VELMORA_HAVE_MONGOC
#include <mongoc/mongoc.h>
#endif

namespace engine {

namespace {

class FailingDocumentClient : public IDocumentClient {
 public:
  explicit FailingDocumentClient(std::string reason) : reason_(std::move(reason)) {}
  bool FindAll(const std::string&, const std::string&, std::vector<Json>& out, std::string& error) override {
    out.clear();
    error = reason_;
    return false;
  }

 private:
  std::string reason_;
};

#if VELMORA_HAVE_MONGOC

// The library's own messages go to the game's log, where secrets are redacted, instead of standard
// error. Its chatter below warnings (connection tracing, query values) is dropped.
void ToGameLog(mongoc_log_level_t level, const char* domain, const char* message, void*) {
  if (level > MONGOC_LOG_LEVEL_WARNING) return;
  const std::string text =
      std::string("Document database (") + (domain ? domain : "driver") + "): " + (message ? message : "");
  Debug::Write(level == MONGOC_LOG_LEVEL_WARNING ? LogLevel::Warning : LogLevel::Error, text);
}

// The driver's global state belongs to the process, not to a runtime: tests and tools make many runtimes,
// one after another, nested or on several threads. The first client of the process sets it up (a static
// made once, whichever thread gets there first); it is cleaned up at exit, once, when no client is left
// (one left in a runtime that lives to exit keeps it: the process is ending anyway).
constinit std::atomic<int> gLiveClients{0};
constinit std::atomic<bool> gDriverClosed{false};

class Driver {
 public:
  static void Open() { static Driver driver; }
  ~Driver() {
    mongoc_log_set_handler(nullptr, nullptr);  // the game's log may already be gone
    if (gLiveClients.load() == 0) {
      gDriverClosed = true;
      mongoc_cleanup();
    }
  }

 private:
  Driver() {
    mongoc_log_set_handler(&ToGameLog, nullptr);
    mongoc_init();
  }
};

class MongoDocumentClient : public IDocumentClient {
 public:
  explicit MongoDocumentClient(mongoc_client_t* client) : client_(client) { ++gLiveClients; }
  ~MongoDocumentClient() override {
    if (!gDriverClosed) mongoc_client_destroy(client_);  // after the cleanup, exit frees it
    --gLiveClients;
  }

  bool FindAll(const std::string& database, const std::string& collection, std::vector<Json>& out,
               std::string& error) override {
    out.clear();
    mongoc_collection_t* handle = mongoc_client_get_collection(client_, database.c_str(), collection.c_str());
    bson_t filter = BSON_INITIALIZER;
    mongoc_cursor_t* cursor = mongoc_collection_find_with_opts(handle, &filter, nullptr, nullptr);
    const bson_t* document = nullptr;
    bool ok = true;
    while (mongoc_cursor_next(cursor, &document)) {
      char* text = bson_as_relaxed_extended_json(document, nullptr);
      Json parsed;
      std::string why;
      if (!text || !ParseJson(text, parsed, why)) {
        error = "a document of " + collection + " cannot be read: " + why;
        ok = false;
      } else {
        out.push_back(std::move(parsed));
      }
      bson_free(text);
      if (!ok) break;
    }
    bson_error_t failure;
    if (ok && mongoc_cursor_error(cursor, &failure)) {
      error = failure.message;
      ok = false;
    }
    mongoc_cursor_destroy(cursor);
    bson_destroy(&filter);
    mongoc_collection_destroy(handle);
    if (!ok) out.clear();
    return ok;
  }

 private:
  mongoc_client_t* client_;
};

// Lowers a timeout option to the cap; never raises one that is shorter already.
void CapTimeout(mongoc_uri_t* uri, const char* option) {
  const int32_t current = mongoc_uri_get_option_as_int32(uri, option, DocumentDatabase::MAX_WAIT_MS);
  const int32_t capped = current <= 0 ? DocumentDatabase::MAX_WAIT_MS
                                      : std::min(current, int32_t{DocumentDatabase::MAX_WAIT_MS});
  mongoc_uri_set_option_as_int32(uri, option, capped);
}

#endif

}  // namespace

std::unique_ptr<IDocumentClient> ConnectRemoteDocumentClient(const std::string& connectionString) {
#if VELMORA_HAVE_MONGOC
  Driver::Open();
  bson_error_t failure;
  mongoc_uri_t* uri = mongoc_uri_new_with_error(connectionString.c_str(), &failure);
  if (!uri)
    return std::make_unique<FailingDocumentClient>(std::string("bad connection string: ") + failure.message);
  CapTimeout(uri, MONGOC_URI_SERVERSELECTIONTIMEOUTMS);
  CapTimeout(uri, MONGOC_URI_CONNECTTIMEOUTMS);
  CapTimeout(uri, MONGOC_URI_SOCKETTIMEOUTMS);
  mongoc_client_t* client = mongoc_client_new_from_uri_with_error(uri, &failure);
  mongoc_uri_destroy(uri);
  if (!client)
    return std::make_unique<FailingDocumentClient>(std::string("cannot make the client: ") + failure.message);
  mongoc_client_set_appname(client, "velmora");
  return std::make_unique<MongoDocumentClient>(client);
#else
  (void)connectionString;
  return std::make_unique<FailingDocumentClient>("this build has no document-database client");
#endif
}

}  // namespace engine
