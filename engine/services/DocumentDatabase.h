#pragma once
// The document database: a client made from a connection string that reads every document of a
// collection. Without a connection string the client is the embedded one, a local file of collections
// in the data folder; with one, it is the real database client, which gives up on an unreachable
// server after at most MAX_WAIT_MS. The game reaches the client of the current runtime through
// DocumentDatabase::Client(); the runtime closes it with its other network workers.
#include <memory>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace engine {

class IDocumentClient {
 public:
  virtual ~IDocumentClient() = default;
  // Every document of database.collection (an empty filter), waiting for the answer. False with
  // `error` when the database cannot be reached or the query fails; `out` is then empty.
  virtual bool FindAll(const std::string& database, const std::string& collection, std::vector<Json>& out,
                       std::string& error) = 0;
};

class DocumentDatabase {
 public:
  static constexpr int MAX_WAIT_MS = 2000;

  // The current runtime's client, made on first use by Connect from the setting `documentDatabase`. A
  // later change of that setting or of the data folder makes a fresh one at the next call. Holders keep
  // the client they were given even when the runtime's is replaced.
  static std::shared_ptr<IDocumentClient> Client();
  // Replaces the runtime's client (a test double, a tool's own) until the runtime ends; null goes back to
  // the one the settings make.
  static void Use(std::shared_ptr<IDocumentClient> client);

  // The real client for a connection string, the embedded one for "". A string the real client cannot
  // use (malformed, or a build without it) gives a client whose every query fails with the reason.
  static std::unique_ptr<IDocumentClient> Connect(const std::string& connectionString);

  // `text` (a client's error message) with every occurrence of the connection string's password replaced by
  // "***".
  static std::string RedactIn(const std::string& text, const std::string& connectionString);
};

// The embedded database: <data folder>/documents.json, {"collections": {"NAME": [documents]}}. A missing
// file is made on first use with `firstRun` as its collections.
class LocalDocumentClient : public IDocumentClient {
 public:
  static constexpr const char* FILE_NAME = "documents.json";
  static constexpr int MAX_DEPTH = 32;  // nesting allowed in the file

  explicit LocalDocumentClient(std::string path = "");  // "" = the file in the data folder
  bool FindAll(const std::string& database, const std::string& collection, std::vector<Json>& out,
               std::string& error) override;
  // Replaces the documents of a collection; `documents` must be an array. False with `error`.
  bool SetCollection(const std::string& collection, const Json& documents, std::string& error);

  // What the file holds when first made: "DBEnable" with one document, so the game runs.
  static Json FirstRunCollections();

 private:
  bool Load(Json& collections, std::string& error);
  bool Store(const Json& collections, std::string& error);
  std::string path_;
};

}  // namespace engine
