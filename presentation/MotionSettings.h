#pragma once
// Curves, times and landing clips of the board's motion, read from assets/data/motion.json.
#include <string>

#include "engine/AnimationCurve.h"

namespace velmora {

class BottleMovement;
class ElementsMovement;
class ElementDraw;

struct MotionSettings {
  struct Clip {
    std::string name;
    float length = 0;  // seconds
  };

  // Door swings and the refusal shake.
  engine::AnimationCurve selectCurve;
  engine::AnimationCurve wrongSelectCurve;
  float selectTime = 1;
  float wrongTime = 0.5f;
  float xWrongGap = 0.3f;
  // Prisoner flight: one curve for the first leg, the middle ones and the last one.
  engine::AnimationCurve startMoveCurve;
  engine::AnimationCurve middlePointMoveCurve;
  engine::AnimationCurve lastPointMoveCurve;
  float moveTime = 1;
  Clip rightDrop{"drop_right", 0};
  Clip leftDrop{"drop_left", 0};

  void Apply(BottleMovement& movement) const;
  void Apply(ElementsMovement& movement) const;
  void Apply(ElementDraw& draw) const;  // the landing clip names
  // Makes the landing clips' lengths known to the clip player.
  void RegisterClips() const;
};

// On failure `out` is left as it was and `error` names the file and the field.
bool LoadMotionSettings(const std::string& path, MotionSettings& out, std::string& error);

}  // namespace velmora
