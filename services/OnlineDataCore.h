#pragma once
// The only component that talks to the realtime database: it follows the ad provider key for the ad
// service, writes score records and answers whether a login is taken.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Function.h"
#include "engine/Owned.h"
#include "engine/Routine.h"
#include "engine/StringFwd.h"

namespace engine {
class DatabaseReference;
class DataSnapshot;
struct Leaderboard;
}  // namespace engine

namespace velmora {

struct UserData;

class OnlineDataCore : public engine::Component {
 public:
  static constexpr const char* ADS_KEY = "adtype";
  static constexpr const char* SCORES_KEY = "scores";
  static constexpr const char* DEFAULT_ADS_TYPE = "tellix";

  OnlineDataCore();
  ~OnlineDataCore() override;

  static OnlineDataCore* Instance() { return instance_; }

  // Listeners of the provider key, told its text form each time it changes.
  void SubsribeToAdsUpdate(const engine::Action<std::string>& callback) {
    _onAdTypeChangedCallbacks.AddListener(callback);
  }
  void UnbsribeToAdsUpdate(const engine::Action<std::string>& callback) {
    _onAdTypeChangedCallbacks.RemoveListener(callback);
  }

  // Timed routines for the caller to start on one of its own components. Each calls its callback once
  // when the read completes; a failed read ends the routine without calling it.
  engine::Routine GetAdsSettings(engine::Function<void(const std::string&)> callback);
  engine::Routine isLoginHave(std::string userName, engine::Function<void(bool)> callback);
  engine::Routine GetScoreDataAll(engine::Function<void(const std::vector<UserData>&)> callback);
  // As above; onFailed runs instead when the read fails (the score panel says it is offline).
  engine::Routine GetScoreDataAll(engine::Function<void(const std::vector<UserData>&)> callback,
                                  engine::Function<void()> onFailed);

  // The score table's leaderboard: the best `count` rows (best level, then fewest steps, then login) and
  // the row of ownLogin (may be empty), answered by the database's index. onFailed runs instead when the
  // database cannot answer (offline, or a backend without the index).
  engine::Routine GetLeaderboard(int count, std::string ownLogin,
                                 engine::Function<void(const engine::Leaderboard&)> callback,
                                 engine::Function<void()> onFailed);

  // Replaces the record of userName; the result is not awaited. A name that cannot be a key writes nothing.
  void SetScore(const std::string& userName, int steps, int lvls);

  // Whether text can be one key of the score table.
  static bool IsUsableLogin(const std::string& text);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnAdTypeChanged(const engine::DataSnapshot& value);

  static inline OnlineDataCore* instance_ = nullptr;
  engine::Owned<engine::DatabaseReference> _reference;  // the root
  engine::Event<std::string> _onAdTypeChangedCallbacks;
  uint64_t adTypeListener_ = 0;  // the database's listener id; 0 is none
};

}  // namespace velmora
