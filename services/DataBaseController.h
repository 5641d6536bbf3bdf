#pragma once
// The remote enable switch: when the scene is created, reads the document database's "DBEnable"
// collection and quits the app when it holds no document. A database that cannot be reached or a
// failed query is logged once and the game goes on.
#include "engine/Component.h"
#include "engine/Shared.h"

namespace engine {
class IDocumentClient;
}

namespace velmora {

class DataBaseController : public engine::Component {
 public:
  static constexpr const char* DATABASE = "QuilletDB";
  static constexpr const char* COLLECTION = "DBEnable";

  static DataBaseController* Instance() { return instance_; }

  DataBaseController();
  ~DataBaseController() override;

  void ExitApp();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline DataBaseController* instance_ = nullptr;
  engine::Shared<engine::IDocumentClient> _client;  // the runtime's, as it was when this was made
};

}  // namespace velmora
