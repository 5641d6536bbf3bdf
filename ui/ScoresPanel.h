#pragma once
// The score table in the menu: the best rows of the leaderboard (best level, then fewest steps), the
// player's own row marked, how to get on the table without a login, or a message when it cannot be read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/List.h"
#include "engine/Math.h"
#include "engine/StringField.h"

namespace engine {
struct Leaderboard;
class Text;
}  // namespace engine

namespace velmora {

class ScoresPanel : public engine::Component {
 public:
  static constexpr int TOP_ROWS = 10;
  static constexpr const char* LOADING_TEXT = "Loading scores...";
  static constexpr const char* OFFLINE_TEXT = "Scores are not available offline";
  static constexpr const char* EMPTY_TEXT = "No scores yet";
  static constexpr const char* LOGIN_HINT_TEXT =
      "You are not on the table: log in to get on it (the login form opens at the next start)";

  struct Row {
    int64_t rank = 0;  // 1 for the best
    engine::StringField userName;
    int64_t bestLevel = 0;
    int64_t steps = 0;
    bool own = false;
    bool operator==(const Row&) const = default;
  };

  // Scene data: TOP_ROWS + 1 labels (the last one holds the player's own row when it is below the top),
  // the line for loading and failures, and the line that says how to get on the table.
  engine::List<engine::Ref<engine::Text>> _rows;
  engine::Ref<engine::Text> _status;
  engine::Ref<engine::Text> _loginHint;
  engine::Color ownColor{1.0f, 0.82f, 0.25f, 1};
  engine::Color otherColor{1, 1, 1, 1};

  // The rows to show: the leaderboard's top `top` rows, and the player's own row after them when it is
  // not among them.
  static std::vector<Row> Rows(const engine::Leaderboard& board, const std::string& login,
                               int top = TOP_ROWS);
  // A row's name line holds at most this many characters (a longer name ends in "…").
  static constexpr size_t ROW_NAME_CHARACTERS = 20;
  // "1. sam\nbest level 37, 412 steps", with " (you)" on the player's own row; a long name is cut.
  static std::string RowText(const Row& row);
  // name, or when it has more than `characters` characters, its first characters - 1 and "…".
  static std::string CutName(const std::string& name, size_t characters);

  void ShowScores(const engine::Leaderboard& board);
  void ShowOffline();

 protected:
  void OnEnable() override;

 private:
  void ShowStatus(const std::string& text);
  std::string Login() const;
};

}  // namespace velmora
