/*
 * Each frame reads the wallet label's text as a number and compares it with the count last aimed
 * at. A gain starts a roll, during which Show writes the passing number to the second label and
 * hides the wallet's. Stop swaps the two back, so they are not both on view.
 */
#include "ui/CoinCounter.h"

#include <charconv>
#include <string>

#include "engine/Text.h"
#include "engine/Time.h"

namespace velmora {

namespace {
// The whole text must be one number that fits: "120" passes, while "1,200" and "120 " fail.
bool ParseCount(const std::string& text, long long& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

void CoinCounter::LateUpdate() {
  engine::Text* source = _source.Get();
  engine::Text* shown = _shown.Get();
  if (!source || !shown) return;
  long long target = 0;
  if (!ParseCount(source->text, target)) {
    Stop();
    // Forgetting the count makes the next readable one appear directly, as the first did.
    known_ = false;
    return;
  }
  if (!known_) {
    // The first count is shown as it is: only later gains roll.
    known_ = true;
    shown_ = to_ = target;
    Stop();
    return;
  }
  if (target != to_) {
    // Compared with the number on view, not the old goal: in a roll from 100 to 200 now showing
    // 150, a new count of 180 rolls on from 150, while 120 shows at once.
    if (target > shown_) {
      from_ = shown_;
      t_ = 0;
      rolling_ = true;
    } else {
      Stop();  // spending shows at once
    }
    to_ = target;
  }
  if (!rolling_) {
    shown_ = target;
    return;
  }
  t_ += engine::Time::deltaTime();
  // A rollTime of zero or less ends the roll on its first frame instead of dividing by zero.
  const float k = rollTime > 0 ? t_ / rollTime : 1;
  if (k >= 1) {
    shown_ = to_;
    Stop();
    return;
  }
  // Halfway in time, k = 0.5 gives 0.75, so a roll from 100 to 200 shows 175.
  const float eased = 1 - (1 - k) * (1 - k);  // fast at first, settling on the new count
  Show(from_ + static_cast<long long>(static_cast<double>(to_ - from_) * eased));
}

void CoinCounter::Show(long long value) {
  shown_ = value;
  if (engine::Text* shown = _shown.Get()) {
    shown->text = std::to_string(value);
    shown->SetEnabled(true);
  }
  if (engine::Text* source = _source.Get()) source->SetEnabled(false);
}

void CoinCounter::Stop() {
  rolling_ = false;
  if (engine::Text* shown = _shown.Get()) shown->SetEnabled(false);
  if (engine::Text* source = _source.Get()) source->SetEnabled(true);
}

}  // namespace velmora
