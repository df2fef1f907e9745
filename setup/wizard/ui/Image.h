#pragma once
// Pictures on a form: TImage shows a picture it owns; TPaintBox lets its owner paint.

#include <windows.h>

#include <functional>
#include <string>

#include "wizard/ui/GraphicControl.h"
#include "wizard/ui/Picture.h"

namespace ui {

class TImage : public TGraphicControl {
 public:
  TImage(TWinControl& parent, const TBounds& bounds);

  const TPicture& Picture() const { return FPicture; }
  // Loads a picture file of the format its extension names; see TPicture::LoadFromFile. The
  // image is empty when that fails.
  bool LoadFromFile(const std::string& path);
  void SetPicture(TPicture picture);

  // Stretched over the whole control, or at its own (design) size at the top left corner (cut
  // off at the control's edges).
  void SetStretch(bool stretch);
  // Takes the picture's size whenever a picture is set.
  void SetAutoSize(bool autoSize);

  void Paint(HDC dc) override;

 private:
  void PictureChanged();

  TPicture FPicture;
  bool FStretch = false;
  bool FAutoSize = false;
};

class TPaintBox : public TGraphicControl {
 public:
  TPaintBox(TWinControl& parent, const TBounds& bounds);

  // Paints the box: the device context is the parent's (client coordinates of the parent),
  // clipped to `area`, the box's place.
  std::function<void(HDC dc, const RECT& area)> OnPaint;

  void Paint(HDC dc) override;
};

}  // namespace ui
