/*
 * Fills a fixed list of text labels from a leaderboard that arrives later through a callback.
 * Enabling the panel shows the loading line and starts the request, which ends in ShowScores or
 * ShowOffline. Both go through ShowStatus, which hides the rows and the hint first, so nothing
 * from an earlier table stays visible. Rows, RowText and CutName work on their arguments alone.
 */
#include "ui/ScoresPanel.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Prefs.h"
#include "engine/Text.h"
#include "engine/services/RealtimeDatabase.h"
#include "services/OnlineDataCore.h"
#include "services/PlayerAdder.h"

namespace velmora {

std::vector<ScoresPanel::Row> ScoresPanel::Rows(const engine::Leaderboard& board, const std::string& login,
                                                int top) {
  // An empty login matches nobody, so a player who is not logged in is never marked on a line that
  // has no login either.
  auto row = [&login](const engine::LeaderboardRow& line) {
    return Row{line.rank, line.userName, line.bestLevel, line.steps, !login.empty() && line.login == login};
  };
  std::vector<Row> rows;
  bool ownShown = false;
  for (const engine::LeaderboardRow& line : board.top) {
    if (static_cast<int>(rows.size()) >= top) break;
    rows.push_back(row(line));
    ownShown = ownShown || rows.back().own;
  }
  // With top 10 and the player at rank 57 this adds an eleventh row; ownShown keeps a player
  // already among the ten from appearing twice.
  if (!ownShown && board.own && !login.empty() && board.own->login == login) rows.push_back(row(*board.own));
  return rows;
}

std::string ScoresPanel::RowText(const Row& row) {
  // Two lines, so a row never runs into the next: the name, cut to what fits a line, then the figures.
  std::string text = std::to_string(row.rank) + ". " + CutName(row.userName, ROW_NAME_CHARACTERS) +
                     "\nbest level " + std::to_string(row.bestLevel) + ", " + std::to_string(row.steps) +
                     (row.steps == 1 ? " step" : " steps");
  if (row.own) text += " (you)";
  return text;
}

// Walks the bytes until the last character that fits. For "sammy" and 4 it stops at the second m,
// finds more behind it and returns "sam…"; "samm" ends right there and comes back whole.
std::string ScoresPanel::CutName(const std::string& name, size_t characters) {
  // Characters as RealtimeDatabase::ShownName counts them: a lead byte and its continuation bytes.
  size_t count = 0;
  size_t length = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    // A character takes at most four bytes, so a stray continuation byte, at the start or after a
    // full four, counts as a character of its own.
    if ((c & 0xC0) == 0x80 && length > 0 && length < 4) {
      ++length;
      continue;
    }
    length = 1;
    if (++count == characters) {
      // The last one that fits becomes the mark of the cut, unless the name ends here.
      size_t end = i + 1;
      while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80 && end - i < 4)
        ++end;
      if (end >= name.size()) return name;
      return name.substr(0, i) + "\xE2\x80\xA6";
    }
  }
  return name;
}

std::string ScoresPanel::Login() const {
  return engine::PlayerPrefs::GetString(PlayerAdder::LOGIN_PREFS, "");
}

void ScoresPanel::OnEnable() {
  ShowStatus(LOADING_TEXT);
  OnlineDataCore* online = OnlineDataCore::Instance();
  if (!online) {
    ShowOffline();
    return;
  }
  engine::Ref<ScoresPanel> self(this);
  // The last label is kept for the player's own row, so 11 labels ask for 10 rows; an empty list
  // would give -1, which max turns into 0.
  StartRoutine(online->GetLeaderboard(
      std::max(0, static_cast<int>(_rows.size()) - 1), Login(),
      [self](const engine::Leaderboard& board) {
        if (ScoresPanel* panel = self.Get()) panel->ShowScores(board);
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
  // Only a table that was read says whether the player is on it.
  if (engine::Text* hint = _loginHint.Get()) hint->gameObject()->SetActive(false);
}

void ScoresPanel::ShowOffline() {
  ShowStatus(OFFLINE_TEXT);
}

void ScoresPanel::ShowScores(const engine::Leaderboard& board) {
  const std::string login = Login();
  const std::vector<Row> rows = Rows(board, login, std::max(0, static_cast<int>(_rows.size()) - 1));
  // Has to come before the loop, since it switches the row labels off; the empty text hides the
  // status line as well.
  ShowStatus(rows.empty() ? EMPTY_TEXT : "");
  // The second bound matters when there are no labels: Rows can still return the player's own row.
  for (size_t i = 0; i < rows.size() && i < _rows.size(); ++i) {
    engine::Text* label = _rows[i].Get();
    if (!label) continue;
    label->text = RowText(rows[i]);
    label->color = rows[i].own ? ownColor : otherColor;
    label->gameObject()->SetActive(true);
  }
  if (engine::Text* hint = _loginHint.Get()) {
    hint->text = LOGIN_HINT_TEXT;
    hint->gameObject()->SetActive(login.empty());
  }
}

}  // namespace velmora
