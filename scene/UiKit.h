#pragma once
// Small builders for screen objects, shared by the assemblies of the game scene's interface. Canvas
// units are 1080 x 1920, origin bottom-left.
#include <string>

#include "engine/Math.h"
#include "engine/Text.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Toggle;
}  // namespace engine

namespace velmora::ui {

inline const engine::Color kWhite{1, 1, 1, 1};
inline const engine::Color kInk{0.16f, 0.17f, 0.24f, 1};
inline const engine::Color kDim{0, 0, 0, 0.65f};
inline const engine::Color kBack{0.12f, 0.13f, 0.19f, 1};
inline const engine::Color kGo{0.30f, 0.74f, 0.38f, 1};
inline const engine::Color kCalm{0.32f, 0.52f, 0.86f, 1};
inline const engine::Color kAd{0.95f, 0.62f, 0.18f, 1};
inline const engine::Color kRound{0.56f, 0.38f, 0.84f, 1};
inline const engine::Vector2 kCentre{0.5f, 0.5f};

engine::GameObject* Node(engine::GameObject* parent, const std::string& name, engine::Vector2 anchor,
                         engine::Vector2 position, engine::Vector2 size);
engine::GameObject* Stretched(engine::GameObject* parent, const std::string& name);
engine::GameObject* Canvas(engine::GameObject* parent, const std::string& name, int sortingOrder);
engine::Image* Picture(engine::GameObject* object, const std::string& sprite, engine::Color color = kWhite,
                       bool raycast = true);
engine::Text* Words(engine::GameObject* object, const std::string& text, int fontSize,
                    engine::Color color = kWhite, engine::TextAlign alignment = engine::TextAlign::Center);
// A wide button with its caption as a child label.
engine::Button* TextButton(engine::GameObject* parent, const std::string& name, engine::Vector2 position,
                           const std::string& caption, engine::Color tint, engine::Vector2 size = {512, 160},
                           int fontSize = 60);
// A small picture at the left end of a button.
void Badge(engine::GameObject* button, const std::string& icon, float size);
// A tab or option switch: a button-shaped toggle with its caption, bright while on and dim while off.
engine::Toggle* Switch(engine::GameObject* parent, const std::string& name, engine::Vector2 position,
                       const std::string& caption, engine::Vector2 size, bool on);

}  // namespace velmora::ui
