/*
 * Carries the layout numbers of a level as plain values, without checking them; the limits are
 * applied where the table is read. A default-made record is all zeros, a board with no bottles.
 */
#pragma once
// The layout record of one level, built by the difficulty table.
#include "engine/Math.h"

namespace velmora {

struct LevelSettings {
  int TotalBottleAmount = 0;
  int AmountInRow = 0;
  int ColumnAmount = 0;
  int ElementAmount = 0;
  int EmtyBottles = 0;
  // Not a constructor parameter, so it stays false unless set afterwards.
  bool IsHideLVL = false;
  engine::Vector3 StartPosition{};
  engine::Vector2 GapBottle{};
  float GapElement = 0;
  float ScaleElement = 0;
  float Scale = 0;

  LevelSettings() = default;
  // Parameters do not follow the field order: `scale` comes sixth here but is the last field. The
  // five leading ints are easy to swap without a compile error.
  LevelSettings(int totalBottleAmount, int amountInRow, int columnAmount, int elementAmount, int emptyBottles,
                float scale, engine::Vector3 startPosition, engine::Vector2 gapBottle, float gapElement,
                float scaleElement)
      : TotalBottleAmount(totalBottleAmount),
        AmountInRow(amountInRow),
        ColumnAmount(columnAmount),
        ElementAmount(elementAmount),
        EmtyBottles(emptyBottles),
        StartPosition(startPosition),
        GapBottle(gapBottle),
        GapElement(gapElement),
        ScaleElement(scaleElement),
        Scale(scale) {}
};

}  // namespace velmora
