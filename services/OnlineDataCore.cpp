#include "services/OnlineDataCore.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/PrefKeys.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/services/RealtimeDatabase.h"
#include "engine/services/ServiceRealtimeDatabase.h"
#include "services/UserData.h"

namespace velmora {

// The online service's client keeps the game's login beside its token under the game's own keys.
static_assert(std::string_view(engine::ServiceRealtimeDatabase::kLoginKey) == prefkeys::LOGIN);
static_assert(std::string_view(engine::ServiceRealtimeDatabase::kTokenKey) == prefkeys::LOGIN_TOKEN);

OnlineDataCore::OnlineDataCore() : _reference(new engine::DatabaseReference()) {}

OnlineDataCore::~OnlineDataCore() = default;

bool OnlineDataCore::IsUsableLogin(const std::string& text) {
  return engine::RealtimeDatabase::IsValidKey(text);
}

void OnlineDataCore::Awake() {
  instance_ = this;
  engine::IRealtimeDatabase& database = engine::RealtimeDatabase::Service();
  if (engine::Application::isEditor()) database.SetPersistenceEnabled(false);
  *_reference = engine::RealtimeDatabase::RootReference();
  adTypeListener_ = _reference->Child(ADS_KEY).AddValueChanged(
      [this](const engine::DataSnapshot& value) { OnAdTypeChanged(value); });
}

// The database's completions and notifications arrive here, once a frame, on the main thread.
void OnlineDataCore::Update() {
  engine::RealtimeDatabase::Service().Poll();
}

void OnlineDataCore::OnDestroy() {
  if (adTypeListener_ != 0) _reference->Child(ADS_KEY).RemoveValueChanged(adTypeListener_);
  adTypeListener_ = 0;
  if (instance_ == this) instance_ = nullptr;
}

void OnlineDataCore::OnAdTypeChanged(const engine::DataSnapshot& value) {
  if (!value.Exists()) return;
  _onAdTypeChangedCallbacks.Invoke(value.ValueText());
}

namespace {
std::function<bool()> Completed(std::shared_ptr<engine::DatabaseRead> read) {
  return [read = std::move(read)] { return read->IsCompleted(); };
}
}  // namespace

// The routines below touch nothing of this component after their first wait: the caller owns them and
// may outlive it.
engine::Routine OnlineDataCore::GetAdsSettings(engine::Function<void(const std::string&)> callback) {
  std::shared_ptr<engine::DatabaseRead> read = _reference->Child(ADS_KEY).GetValueAsync();
  engine::WaitUntil completed(Completed(read));  // a named awaiter: no lambda temporary lives across the wait
  co_await completed;
  if (read->IsFaulted()) co_return;
  const std::string key = read->Result().Exists() ? read->Result().ValueText() : DEFAULT_ADS_TYPE;
  if (callback) callback(key);
}

void OnlineDataCore::SetScore(const std::string& userName, int steps, int lvls) {
  if (!IsUsableLogin(userName)) return;
  _reference->Child(SCORES_KEY)
      .Child(userName)
      .SetRawJsonValueAsync(UserData(userName, steps, lvls).ToJson());
}

engine::Routine OnlineDataCore::isLoginHave(std::string userName, engine::Function<void(bool)> callback) {
  std::shared_ptr<engine::DatabaseRead> read =
      _reference->Child(SCORES_KEY).Child(userName).Child("userName").GetValueAsync();
  engine::WaitUntil completed(Completed(read));  // a named awaiter: no lambda temporary lives across the wait
  co_await completed;
  if (read->IsFaulted()) co_return;
  if (callback) callback(read->Result().Exists());
}

engine::Routine OnlineDataCore::GetScoreDataAll(
    engine::Function<void(const std::vector<UserData>&)> callback) {
  return GetScoreDataAll(std::move(callback), nullptr);
}

engine::Routine OnlineDataCore::GetScoreDataAll(engine::Function<void(const std::vector<UserData>&)> callback,
                                                engine::Function<void()> onFailed) {
  std::shared_ptr<engine::DatabaseRead> read = _reference->Child(SCORES_KEY).GetValueAsync();
  engine::WaitUntil completed(Completed(read));  // a named awaiter: no lambda temporary lives across the wait
  co_await completed;
  if (read->IsFaulted()) {
    if (onFailed) onFailed();
    co_return;
  }
  std::vector<UserData> records;
  size_t skipped = 0;
  std::string first;
  for (const auto& [key, json] : read->Result().Children()) {
    UserData record;
    std::string error;
    if (UserData::FromJson(json, record, error)) {
      records.push_back(std::move(record));
    } else if (skipped++ == 0) {
      first = "\"" + engine::RealtimeDatabase::ShownName(key) +
              "\": " + engine::RealtimeDatabase::ShownName(error);
    }
  }
  // One line however many there are: a table of broken records must not flood the log.
  if (skipped > 0) {
    engine::Debug::LogWarning("OnlineDataCore: " + std::to_string(skipped) + " score record" +
                              (skipped == 1 ? " is" : "s are") + " skipped (" + first + ")");
  }
  if (callback) callback(records);
}

engine::Routine OnlineDataCore::GetLeaderboard(int count, std::string ownLogin,
                                               engine::Function<void(const engine::Leaderboard&)> callback,
                                               engine::Function<void()> onFailed) {
  std::shared_ptr<engine::LeaderboardRead> read =
      engine::RealtimeDatabase::Service().ReadLeaderboard(count, ownLogin);
  engine::WaitUntil completed([read] { return read->IsCompleted(); });
  co_await completed;
  if (read->IsFaulted()) {
    if (onFailed) onFailed();
    co_return;
  }
  if (callback) callback(read->Result());
}

}  // namespace velmora
