/*
 * Reads one collection during Awake, through a client taken at construction, and quits the app
 * only when the read succeeds and finds nothing.
 */
#include "services/DataBaseController.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/services/DocumentDatabase.h"

namespace velmora {

DataBaseController::DataBaseController() : _client(engine::DocumentDatabase::Client()) {}

DataBaseController::~DataBaseController() = default;

void DataBaseController::Awake() {
  instance_ = this;
  ExitApp();
}

void DataBaseController::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void DataBaseController::ExitApp() {
  std::vector<engine::Json> documents;
  std::string error;
  // Failure is handled before the empty check, because a failed read can also leave the list empty
  // and would then close the game.
  if (!_client->FindAll(DATABASE, COLLECTION, documents, error)) {
    const std::string& uri = engine::Settings::Current().documentDatabase;
    // The error text is redacted as well as the address, so a connection string quoted in it stays
    // out of the log.
    engine::Debug::LogWarning(
        std::string("DataBaseController: cannot read ") + DATABASE + "." + COLLECTION +
        (uri.empty() ? " from the local file" : " at " + engine::RedactConnectionString(uri)) + " (" +
        engine::DocumentDatabase::RedactIn(error, uri) + "); the game goes on");
    return;
  }
  if (documents.empty()) engine::Application::Quit();
}

}  // namespace velmora
