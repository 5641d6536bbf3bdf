#include "engine/services/DocumentDatabase.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Application.h"
#include "engine/RuntimeParts.h"
#include "engine/SafeFile.h"
#include "engine/Settings.h"

namespace engine {

std::unique_ptr<IDocumentClient> ConnectRemoteDocumentClient(
    const std::string& connectionString);  // MongoDocumentClient.cpp

std::unique_ptr<IDocumentClient> DocumentDatabase::Connect(const std::string& connectionString) {
  if (connectionString.empty()) return std::make_unique<LocalDocumentClient>();
  return ConnectRemoteDocumentClient(connectionString);
}

struct detail::DocumentsPart {
  std::shared_ptr<IDocumentClient> client;
  bool installed = false;  // by Use: kept whatever the settings say
  // What a client made from the settings was made for: the connection string, and the data folder of the
  // embedded one.
  std::string connection;
  std::string folder;
};

void detail::DocumentsPartDeleter::operator()(DocumentsPart* part) const {
  delete part;
}

namespace {

detail::DocumentsPart& Documents() {
  auto& part = detail::Parts().documents;
  if (!part) part.reset(new detail::DocumentsPart());
  return *part;
}

}  // namespace

std::shared_ptr<IDocumentClient> DocumentDatabase::Client() {
  detail::DocumentsPart& part = Documents();
  if (part.installed) return part.client;
  // The settings have checked the string; an unusable one is empty, so the game gets the embedded client.
  const std::string& connection = Settings::Current().documentDatabase;
  const std::string folder = connection.empty() ? Application::dataPath() : std::string();
  if (!part.client || part.connection != connection || part.folder != folder) {
    part.client.reset();  // one connection at a time
    part.client = Connect(connection);
    part.connection = connection;
    part.folder = folder;
  }
  return part.client;
}

void DocumentDatabase::Use(std::shared_ptr<IDocumentClient> client) {
  detail::DocumentsPart& part = Documents();
  part.installed = client != nullptr;
  part.client = std::move(client);
  part.connection.clear();
  part.folder.clear();
}

namespace {

// scheme://user:password@host...: the password runs from the first ':' after the scheme to the last '@'
// before the path. False when the string carries none.
bool FindPassword(const std::string& uri, size_t& begin, size_t& end) {
  const size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return false;
  const size_t start = scheme + 3;
  size_t path = uri.find('/', start);
  if (path == std::string::npos) path = uri.size();
  const size_t at = uri.rfind('@', path);
  if (at == std::string::npos || at < start) return false;
  const size_t colon = uri.find(':', start);
  if (colon == std::string::npos || colon > at) return false;
  begin = colon + 1;
  end = at;
  return true;
}

}  // namespace

std::string DocumentDatabase::RedactIn(const std::string& text, const std::string& connectionString) {
  size_t begin = 0, end = 0;
  if (!FindPassword(connectionString, begin, end) || end == begin) return text;
  const std::string password = connectionString.substr(begin, end - begin);
  std::string out = text;
  for (size_t at = out.find(password); at != std::string::npos; at = out.find(password, at + 3)) {
    out.replace(at, password.size(), "***");
  }
  return out;
}

LocalDocumentClient::LocalDocumentClient(std::string path) : path_(std::move(path)) {
  if (path_.empty()) path_ = (std::filesystem::path(Application::dataPath()) / FILE_NAME).string();
}

Json LocalDocumentClient::FirstRunCollections() {
  Json collections = Json::object();
  collections["DBEnable"] = Json::array({Json{{"enabled", true}}});
  return collections;
}

bool LocalDocumentClient::Load(Json& collections, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::exists(path_, ec)) {
    collections = FirstRunCollections();
    return Store(collections, error);
  }
  std::string text;
  if (!ReadRegularFile(path_, text, error)) return false;
  Json file;
  std::string why;
  if (!ParseJson(text, file, why, MAX_DEPTH)) {
    error = path_ + ": " + why;
    return false;
  }
  if (!file.is_object() || !file.contains("collections") || !file["collections"].is_object()) {
    error = path_ + ": must hold {\"collections\": {...}}";
    return false;
  }
  collections = file["collections"];
  return true;
}

bool LocalDocumentClient::Store(const Json& collections, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  // Written beside and moved over, so a crash never leaves half a file.
  return ReplaceFile(path_, Json{{"collections", collections}}.dump(2) + "\n", error);
}

bool LocalDocumentClient::FindAll(const std::string&, const std::string& collection, std::vector<Json>& out,
                                  std::string& error) {
  out.clear();
  Json collections;
  if (!Load(collections, error)) return false;
  if (!collections.contains(collection)) return true;  // a collection never written is empty
  const Json& documents = collections[collection];
  if (!documents.is_array()) {
    error = path_ + ": collection '" + collection + "' must be an array";
    return false;
  }
  out.assign(documents.begin(), documents.end());
  return true;
}

bool LocalDocumentClient::SetCollection(const std::string& collection, const Json& documents,
                                        std::string& error) {
  if (!documents.is_array()) {
    error = "the documents of '" + collection + "' must be a JSON array";
    return false;
  }
  Json collections;
  if (!Load(collections, error)) return false;
  collections[collection] = documents;
  return Store(collections, error);
}

}  // namespace engine
