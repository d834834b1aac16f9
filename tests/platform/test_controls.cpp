// Standard controls as they show on the screen: a disabled button's caption stays readable on the
// button face, in the system's grey text, whether or not the button was given a font; file dialog
// filters list each description once.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>

#include "platform/CommonDialogs.h"
#include "platform/Controls.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

namespace {

// The pixels of the button that are clearly darker than the face (192 grey) around the caption.
int InkPixels(TSpeedButton& button) {
  const QImage image = button.NativeWidget()->grab().toImage();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 176) ++ink;
  return ink;
}

TEST(Controls, ADisabledButtonShowsItsCaptionInGrey) {
  EnsureWidgetApplication();
  TWinControl top;
  top.SetBounds(0, 0, 120, 40);
  TPanel panel(&top);  // the button face colour around the buttons
  panel.SetBounds(0, 0, 120, 40);
  TSpeedButton plain(&panel), withFont(&panel);
  TFont font;
  font.SetName("Liberation Sans");
  font.SetColor(clBlack);
  withFont.SetFont(font);
  for (TSpeedButton* button : {&plain, &withFont}) {
    button->SetBounds(button == &plain ? 0 : 60, 0, 50, 30);
    button->SetCaption("|< <");
  }
  top.Show();
  Application::ProcessMessages();
  const int enabledPlain = InkPixels(plain), enabledWithFont = InkPixels(withFont);
  ASSERT_GT(enabledPlain, 10);
  ASSERT_GT(enabledWithFont, 10);
  for (TSpeedButton* button : {&plain, &withFont}) {
    SCOPED_TRACE(button == &plain ? "plain" : "with a font");
    button->SetEnabled(false);
    const QColor text = button->NativeWidget()->palette().color(QPalette::Disabled, QPalette::ButtonText);
    EXPECT_EQ(text, QColor(0x80, 0x80, 0x80));  // the system's grey text, not the caption's colour
    EXPECT_GT(InkPixels(*button), 10);          // and readable on the face
  }
}

TEST(Controls, AFileFilterShowsItsPatternsOnce) {
  EXPECT_EQ(FileDialogFilter("HTML Files (*.htm*)|*.htm*"), "HTML Files (*.htm*)");
  EXPECT_EQ(FileDialogFilter("Image Files (bmp,gif,jpg)|*.bmp;*.gif;*.jpg"),
            "Image Files (bmp,gif,jpg) (*.bmp *.gif *.jpg)");
  EXPECT_EQ(FileDialogFilter("Text|*.txt|Both (*.a *.b)|*.a;*.b"), "Text (*.txt);;Both (*.a *.b)");
}

}  // namespace
