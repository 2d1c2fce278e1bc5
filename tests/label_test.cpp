// The auto-sizing label's properties and how their calls fail.
#include "runtime/label.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "form1_fixture.h"
#include "runtime/run_time_error.h"
#include "runtime/text_measurer.h"

namespace tarvel_test {
namespace {

// Every test gets Form1Fixture's form and its Label1; ErrorOf checks the failure is a
// property-call RunTimeError and returns its message, or "no error" when nothing throws, so a
// missing failure shows up as a readable mismatch rather than a crash.
class LabelTest : public ::testing::Test, public Form1Fixture {
 protected:
  template <class Action>
  std::string ErrorOf(Action action) {
    try {
      action();
    } catch (const rt::RunTimeError& error) {
      EXPECT_EQ(error.kind(), rt::ErrorKind::kPropertyCall);
      return error.what();
    }
    return "no error";
  }
};

TEST_F(LabelTest, CaptionChangeFitsWidthAndHeightAndKeepsThePosition) {
  label.SetLeft(-250);
  label.SetTop(77);
  label.SetCaption(u"1");
  const float one_width = label.Width();
  EXPECT_GT(one_width, 0.0F);
  EXPECT_GT(LineHeight(), 0.0F);
  EXPECT_EQ(label.Height(), LineHeight());
  label.SetCaption(u"12345");
  EXPECT_GT(label.Width(), 4 * one_width);
  EXPECT_EQ(label.Left(), -250.0F);
  EXPECT_EQ(label.Top(), 77.0F);
  label.SetCaption(u"");
  EXPECT_EQ(label.Width(), 0.0F);
  EXPECT_EQ(label.Height(), LineHeight());
}

TEST_F(LabelTest, OnlyRealChangesAskForARepaint) {
  label.SetCaption(u"1");
  // Clears the repaint request from the first caption, so the check below sees only what the
  // same-value sets ask for.
  form.TakeInvalidated();
  const auto version = label.Version();
  label.SetCaption(u"1");
  label.SetLeft(label.Left());
  label.SetVisible(label.Visible());
  // Setting a caption, position or visibility to the value it already holds leaves the version
  // alone.
  EXPECT_EQ(label.Version(), version);
  EXPECT_FALSE(form.TakeInvalidated());
  label.SetLeft(label.Left() + 100);
  EXPECT_GT(label.Version(), version);
  EXPECT_TRUE(form.TakeInvalidated());
}

TEST_F(LabelTest, BadValuesFailNamingTheLabelAndMemberAndChangeNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(ErrorOf([&] { label.SetLeft(nan); }), "Label1.Left: invalid value");
  EXPECT_EQ(ErrorOf([&] { label.SetLeft(-inf); }), "Label1.Left: invalid value");
  EXPECT_EQ(ErrorOf([&] { label.SetTop(inf); }), "Label1.Top: invalid value");
  // Finite but beyond the range: 3.0e9 fails, while -1.0e9 below is still accepted.
  EXPECT_EQ(ErrorOf([&] { label.SetTop(3.0e9F); }), "Label1.Top: value out of range");
  EXPECT_EQ(ErrorOf([&] { label.SetCaption(std::u16string(70000, u'x')); }),
            "Label1.Caption: text too long");
  // Left 0, Top 1200 and caption "0" are the values the form starts with, untouched by the failed
  // calls.
  EXPECT_EQ(label.Left(), 0.0F);
  EXPECT_EQ(label.Top(), 1200.0F);
  EXPECT_EQ(label.Caption(), u"0");
  label.SetLeft(-1.0e9F);  // the very edge of the range is fine
  EXPECT_EQ(label.Left(), -1.0e9F);
}

TEST_F(LabelTest, EveryCallFailsOnceTheFormIsUnloaded) {
  // After unloading, getters fail as well as setters, on the form and its timer too.
  form.Unload();
  EXPECT_EQ(ErrorOf([&] { label.SetCaption(u"x"); }), "Label1.Caption: the form is unloaded");
  EXPECT_EQ(ErrorOf([&] { (void)label.Left(); }), "Label1.Left: the form is unloaded");
  EXPECT_EQ(ErrorOf([&] { (void)label.Width(); }), "Label1.Width: the form is unloaded");
  EXPECT_EQ(ErrorOf([&] { label.SetVisible(true); }), "Label1.Visible: the form is unloaded");
  EXPECT_EQ(ErrorOf([&] { (void)form.Width(); }), "Form1.Width: the form is unloaded");
  EXPECT_EQ(ErrorOf([&] { form.TimerNamed("Timer1").SetEnabled(true); }),
            "Timer1.Enabled: the form is unloaded");
}

TEST_F(LabelTest, PixelBoundsAreTwipsOverFifteen) {
  label.SetCaption(u"1");
  label.SetLeft(-150);
  label.SetTop(1200);
  const rt::PixelRect bounds = label.PixelBounds();
  // Twips divide by fifteen: Left -150 gives x -10, Top 1200 gives y 80.
  EXPECT_EQ(bounds.x, -10);
  EXPECT_EQ(bounds.y, 80);
  EXPECT_EQ(static_cast<float>(bounds.width) * 15.0F, label.Width());
  EXPECT_EQ(static_cast<float>(bounds.height) * 15.0F, LineHeight());
}

// Ten pixels a character, one line of 20, counting the measures asked for.
struct CountingMeasurer : rt::TextMeasurer {
  int measures = 0;
  // One font handle serves every design, since Measure ignores it.
  int OpenFont(const rt::FontDesign& /*design*/) override { return 0; }
  rt::PixelSize Measure(int /*font*/, std::u16string_view text) override {
    ++measures;
    return {10 * static_cast<int>(text.size()), 20};
  }
};

TEST_F(LabelTest, ACaptionIsMeasuredOnceWhenItsSizeIsFirstAskedFor) {
  CountingMeasurer measurer;
  const rt::LabelDesign design{.name = "Counted",
                               .caption = u"0",
                               .visible = true,
                               .font = {},
                               .fore_color = {},
                               .width = 45,
                               .height = 555};
  rt::Label counted(form, design, measurer);
  // Until a caption change, the width is the design's 45 twips, with nothing measured.
  EXPECT_EQ(counted.Width(), 45.0F);  // the design's size, until the caption changes
  for (int i = 1; i <= 16; ++i) {
    counted.SetCaption(Caption(u">:|    ", i));
  }
  // Sixteen caption changes and still no measure: measuring waits until the size is first read.
  EXPECT_EQ(measurer.measures, 0);
  EXPECT_EQ(counted.PixelBounds().width, 90);  // ">:|    16": nine characters
  // 90 pixels times fifteen is 1350 twips; the 20-pixel line is 300.
  EXPECT_EQ(counted.Width(), 1350.0F);
  EXPECT_EQ(counted.Height(), 300.0F);
  EXPECT_EQ(measurer.measures, 1);
  counted.SetCaption(u"1");
  // A new caption is measured once more (the second call): "1" is 10 pixels, 150 twips.
  EXPECT_EQ(counted.Width(), 150.0F);
  counted.Refit();
  EXPECT_EQ(counted.PixelBounds(), (rt::PixelRect{0, 0, 10, 20}));
  // Refit measures again though the caption is unchanged, making three.
  EXPECT_EQ(measurer.measures, 3);
}

}  // namespace
}  // namespace tarvel_test
