#pragma once
// Screen layout shared by the assemblies, in canvas units (1080 x 1920, origin bottom-left).
namespace velmora {

// The strip along the bottom edge kept free for the advertising banner.
constexpr float BANNER_HEIGHT = 130;
// The bottom bar's round buttons stand this far up the screen (as a share of its height), above the banner.
constexpr float BOTTOM_BUTTON_ANCHOR_Y = (115.0f + BANNER_HEIGHT) / 1920.0f;

}  // namespace velmora
