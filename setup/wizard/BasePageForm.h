#pragma once
// The base of the wizard's pages: a picture painted behind the page's controls, the two calls
// through which the wizard drives a page (InitPage once, EnterPage on every visit), the texts of
// the page's labels in the chosen language, and OnPaint, through which the wizard repeats the
// page's picture in the strip below the page.
//
// A page is made by the wizard's page factory (PageClasses.h), which constructs it and then calls
// InitPage: a constructor cannot reach the overrides of the page being made.

#include <functional>
#include <string>

#include "wizard/ui/Form.h"
#include "wizard/ui/Image.h"
#include "wizard/ui/Picture.h"

class TfrmBasePage : public ui::TForm {
 public:
  // The page's design size; the wizard's page panel gives it its place.
  static constexpr int kPageWidth = 511;
  static constexpr int kPageHeight = 296;

  // Made hidden and empty. Needs the engine.
  TfrmBasePage();

  const std::string& BgFile() const { return FBgFile; }
  // Keeps the path and loads the JPEG it names when it is not empty and the file exists;
  // otherwise, or when the file is no readable JPEG, the picture keeps what it had.
  void SetBgFile(const std::string& path);
  const ui::TPicture& Picture() const { return FPicture; }
  // The setting beside "图片" that names the same picture at twice its size (a JPEG of
  // 1022 x 670 pixels), drawn instead of it when the display is scaled above 100 %.
  static constexpr const char* kHighResolutionPictureKey = "高分辨率图片";
  // Loads that picture as the page picture's high-resolution twin when the file exists and is a
  // readable JPEG; otherwise nothing changes. Needs a page picture to go with.
  void SetHighResolutionFile(const std::string& path);

  // Once, right after construction: reads the page's settings, fills its controls. The base
  // version gives the labels their texts (ApplyLabelTexts).
  virtual void InitPage();
  // Each time the page becomes the current one: the base version shows it in front.
  virtual void EnterPage();

  // Raised after the page painted its picture, with the picture; not raised without one.
  std::function<void(const ui::TPicture& picture)> OnPaint;

  // Every label on the page, also inside panels, in creation order: its text by its Hint code
  // (LocalizeControl), hidden when that text is empty. Never shows a label.
  void ApplyLabelTexts();
  void PaintBoxPaint(HDC dc);

  ui::TPaintBox PaintBox;

 protected:
  // The JPEG of the key "图片" in the page's settings section, and its high-resolution twin.
  void LoadPagePicture(const std::string& section);

  std::string FBgFile;
  ui::TPicture FPicture;
};
