#pragma once

#include "Canvas.h"

namespace artgen {

// Canvas of every prisoner layer, in pixels: about 2.6 x 3.4 units.
constexpr int kPrisonerWidth = 166;
constexpr int kPrisonerHeight = 218;
constexpr int kRaceCount = 5;

enum class Gender { Male, Female };

// Untinted parts: skin, face, hands, feet, the race's features and the dark outline of the uniform. Where
// headwear (or an alien's gloves and boots) takes the uniform's colour, only its ink and trimmings.
void DrawPrisonerBody(Canvas& c, int race, Gender gender);
// The uniform and the headwear that goes with it in white and greys, for the game to tint with the slot's
// colour.
void DrawPrisonerClothes(Canvas& c, int race, Gender gender);
// Hidden prisoner: a dark hooded cloak ...
void DrawCoverClothes(Canvas& c);
// ... and its face opening with a white question mark.
void DrawCoverBody(Canvas& c);
// Colour of a race's hands drawn apart from the figure: its skin, or the gloves of a suit in the
// uniform's colour.
Rgba PrisonerHand(int race, Rgba clothes);
// Both layers with the clothes tinted, for screens that show prisoners.
void DrawPrisoner(Canvas& c, int race, Gender gender, Rgba clothes);

}  // namespace artgen
