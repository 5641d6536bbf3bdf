#pragma once
// The browser backend (Emscripten): the page's script owns the canvas, the pointer, the sound and the
// stored files; this side steps the game in the same fixed 1/60 s steps as the window and hands the page
// one frame's drawing as a flat list of pixel-space commands (see web/site/velmora.js for the reader).
// Constructing it installs it as the platform and the audio backend; destroying it uninstalls it.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/DrawList.h"
#include "engine/DrawMasks.h"
#include "engine/Handle.h"
#include "engine/IAudioBackend.h"
#include "engine/IPlatform.h"

namespace engine {

class Camera;
class InputField;

class WebBackend : public IPlatform, public IAudioBackend {
 public:
  // One draw command: kDrawFloats floats, in this order.
  enum Field {
    kKind,  // DrawOp
    kId,    // sprite name or text id
    kX,     // top-left of the unturned rect, output pixels, y down
    kY,
    kW,
    kH,
    kPivotX,  // turning centre inside the rect
    kPivotY,
    kAngle,  // degrees, clockwise on screen
    kFlip,
    kR,
    kG,
    kB,
    kA,
    kClip,  // 0 none, 1 inside the box, 2 outside it
    kClipX0,
    kClipY0,
    kClipX1,
    kClipY1,
    kFill,  // ImageFillMethod
    kFillAmount,
    kFontPx,
    kAlign,  // 0 left, 1 centre, 2 right
    kDrawFloats
  };
  enum class DrawOp { Clear = 1, Sprite = 2, Rect = 3, Text = 4 };

  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // The sprites' pivots (manifest.json of the art); unknown sprites are drawn centred.
  bool LoadSpriteManifest(const std::string& file);
  // One animation frame of the page: the canvas is width x height output pixels; the steps real time
  // asks for (at most four), then the frame's commands. False once the game has quit.
  bool Frame(double elapsedSeconds, int width, int height, float pixelsPerCssPixel);
  // Exactly one step, whatever the clock says (tests).
  bool StepFrame(int width, int height, float pixelsPerCssPixel);

  // Pointer in canvas output pixels, y down; only the first finger is the pointer (the page decides).
  void Pointer(float x, float y, bool down);
  void Back();
  // The page's text field: typed text replaces the focused field's, Enter ends the edit.
  void SetFocusedText(const std::string& text);
  void EndFocusedEdit();

  const std::vector<float>& commands() const { return commands_; }
  int commandCount() const { return static_cast<int>(commands_.size() / kDrawFloats); }
  // Strings named by the commands so far; the page asks for each new id once.
  const std::string& StringOf(int id) const;
  int stepsRun() const { return steps_; }
  bool quitRequested() const { return quit_; }
  int viewportX() const { return viewport_[0]; }
  int viewportY() const { return viewport_[1]; }
  int viewportWidth() const { return viewport_[2]; }
  int viewportHeight() const { return viewport_[3]; }
  // The focused text field's rect in output pixels (x, y, w, h, y down); w is 0 without a focus.
  void FocusRect(float out[4]) const;
  const std::string& FocusedText() const;

  static int StepsFor(double& accumulator, double elapsedSeconds);

  // IPlatform
  RuntimePlatform Platform() const override { return RuntimePlatform::WebGLPlayer; }
  void OpenURL(const std::string& url) override;
  void Quit() override { quit_ = true; }
  void Vibrate() override;

  // IAudioBackend
  void PlayClip(const std::string& clip, float volume, bool oneShot, bool loop,
                const AudioSource* source) override;
  void StopSource(const AudioSource* source) override;

 private:
  using Box = PixelBox;
  using Mask = DrawMask;

  void RunSteps(int steps);
  void UpdateViewport(int width, int height, float pixelsPerCssPixel);
  void UpdateTextFocus();
  void Unfocus(bool endEdit);
  void BuildCommands();
  int Intern(const std::string& text);
  float* Push(DrawOp op);
  // A world item's drawn rect in output pixels into a command: size, pivot, top left and angle.
  void PlaceWorld(const DrawItem& item, Vector2 pivot, float* c) const;
  void PushWorldSprite(const DrawItem& item);
  void PushWorldText(const DrawItem& item);
  void PushImage(const DrawItem& item);
  void PushText(const DrawItem& item);
  Vector2 PivotOf(SpriteName name) const;
  const Mask* MaskFor(const DrawItem& item, const Box& box) const {
    return engine::MaskFor(masks_, item, box);
  }
  Vector2 WorldToPixels(Vector3 world) const;
  Vector2 CanvasToPixels(Vector2 canvas) const;

  std::unordered_map<std::string, Vector2> pivots_;
  std::vector<DrawItem> drawList_;
  std::vector<float> commands_;
  std::vector<Mask> masks_;
  std::unordered_map<std::string, int> stringIds_;
  std::vector<std::string> strings_;
  Ref<InputField> focus_;
  int viewport_[4] = {0, 0, 0, 0};
  float pixelsPerCssPixel_ = 1;
  int width_ = 0, height_ = 0;  // the viewport
  Vector3 eye_{};
  float pixelsPerUnit_ = 1;
  float canvasScale_ = 1;
  Vector2 canvasOrigin_{};
  double accumulator_ = 0;
  int steps_ = 0;
  bool quit_ = false;
};

}  // namespace engine
