#include "ui/ScoresPanel.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "services/OnlineDataCore.h"
#include "services/PlayerAdder.h"

namespace velmora {

std::vector<ScoresPanel::Row> ScoresPanel::Rank(std::vector<UserData> records, const std::string& login,
                                                int top) {
  std::stable_sort(records.begin(), records.end(), [](const UserData& a, const UserData& b) {
    if (a.passedLVLs != b.passedLVLs) return a.passedLVLs > b.passedLVLs;
    return a.steps < b.steps;
  });
  std::vector<Row> rows;
  for (size_t i = 0; i < records.size(); ++i) {
    const bool own = !login.empty() && records[i].userName == login;
    if (static_cast<int>(i) < top || (own && static_cast<int>(rows.size()) <= top)) {
      rows.push_back({static_cast<int>(i) + 1, records[i], own});
    }
  }
  return rows;
}

std::string ScoresPanel::RowText(const Row& row) {
  auto count = [](int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  std::string text = std::to_string(row.rank) + ". " + row.record.userName + "   " +
                     count(row.record.passedLVLs, "level", "levels") + ", " +
                     count(row.record.steps, "step", "steps");
  if (row.own) text += " (you)";
  return text;
}

void ScoresPanel::OnEnable() {
  ShowStatus(LOADING_TEXT);
  OnlineDataCore* online = OnlineDataCore::Instance();
  if (!online) {
    ShowOffline();
    return;
  }
  engine::Ref<ScoresPanel> self(this);
  StartRoutine(online->GetScoreDataAll(
      [self](const std::vector<UserData>& records) {
        if (ScoresPanel* panel = self.Get()) panel->ShowScores(records);
      },
      [self] {
        if (ScoresPanel* panel = self.Get()) panel->ShowOffline();
      }));
}

void ScoresPanel::ShowStatus(const std::string& text) {
  for (const auto& row : _rows) {
    if (engine::Text* label = row.Get()) label->gameObject()->SetActive(false);
  }
  if (engine::Text* status = _status.Get()) {
    status->text = text;
    status->gameObject()->SetActive(!text.empty());
  }
}

void ScoresPanel::ShowOffline() {
  ShowStatus(OFFLINE_TEXT);
}

void ScoresPanel::ShowScores(const std::vector<UserData>& records) {
  const std::vector<Row> rows = Rank(records, engine::PlayerPrefs::GetString(PlayerAdder::LOGIN_PREFS, ""),
                                     std::max(0, static_cast<int>(_rows.size()) - 1));
  ShowStatus(rows.empty() ? EMPTY_TEXT : "");
  for (size_t i = 0; i < rows.size() && i < _rows.size(); ++i) {
    engine::Text* label = _rows[i].Get();
    if (!label) continue;
    label->text = RowText(rows[i]);
    label->color = rows[i].own ? ownColor : otherColor;
    label->gameObject()->SetActive(true);
  }
}

}  // namespace velmora
