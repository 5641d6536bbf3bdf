#pragma once
// A world-space label centred on its object. A line is characterSize * fontSize / 10 world units tall at
// scale 1.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/StringField.h"

namespace engine {

class TextMesh : public Component {
 public:
  TextMesh() : Component(DrawRole::WorldText) {}
  StringField text;
  float characterSize = 0.1f;
  int fontSize = 48;
  Color color{1, 1, 1, 1};
  int sortingOrder = 0;

  float LineHeight() const;  // world units, including the object's lossy scale
};

}  // namespace engine
