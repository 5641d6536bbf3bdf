#pragma once
// The score table in the menu: the best records (most passed levels, then fewest steps), the player's own
// row marked, or a message when the table cannot be read.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "services/UserData.h"

namespace engine {
class Text;
}

namespace velmora {

class ScoresPanel : public engine::Component {
 public:
  static constexpr int TOP_ROWS = 10;
  static constexpr const char* LOADING_TEXT = "Loading scores...";
  static constexpr const char* OFFLINE_TEXT = "Scores are not available offline";
  static constexpr const char* EMPTY_TEXT = "No scores yet";

  struct Row {
    int rank = 0;  // 1 for the best
    UserData record;
    bool own = false;
    bool operator==(const Row&) const = default;
  };

  // Scene data: TOP_ROWS + 1 labels (the last one holds the player's own row when it is below the top),
  // and the line for loading and failures.
  std::vector<engine::Ref<engine::Text>> _rows;
  engine::Ref<engine::Text> _status;
  engine::Color ownColor{1.0f, 0.82f, 0.25f, 1};
  engine::Color otherColor{1, 1, 1, 1};

  // The rows to show: the best `top` records, and the player's own record after them when it is not
  // among them. Equal records keep the table's order.
  static std::vector<Row> Rank(std::vector<UserData> records, const std::string& login, int top = TOP_ROWS);
  // "1. sam   37 levels, 412 steps", with " (you)" on the player's own row.
  static std::string RowText(const Row& row);

  void ShowScores(const std::vector<UserData>& records);
  void ShowOffline();

 protected:
  void OnEnable() override;

 private:
  void ShowStatus(const std::string& text);
};

}  // namespace velmora
