// The log: newest entry first, one "\r\n" after each, the whole text shown,
// and the hand-back of activation to the canvas.
#include <gtest/gtest.h>

#include "editor/LogView.h"

namespace {
struct RecordingDisplay : LogDisplay {
    std::vector<std::string> shown;
    void ShowText(const std::string& text) override { shown.push_back(text); }
};
struct RecordingFrame : ActiveViewSink {
    std::vector<CQuorvView*> activated;
    void SetActiveView(CQuorvView* view) override { activated.push_back(view); }
};
} // namespace

TEST(LogView, NewestEntryFirstAndWholeTextShown) {
    RecordingDisplay display;
    CLogView log(&display);
    EXPECT_EQ(GetLogView(), &log);
    EXPECT_EQ(log.m_strLog, "");
    log.AddToLog("--->sp3\r\n\tnew total points = 8\r\n\tpolygon is open");
    log.AddToLog("--->sp4\r\n\tnew total points = 13\r\n\tpolygon is open");
    const std::string expected = "--->sp4\r\n\tnew total points = 13\r\n\tpolygon is open\r\n"
                                 "--->sp3\r\n\tnew total points = 8\r\n\tpolygon is open\r\n";
    EXPECT_EQ(log.m_strLog, expected);
    ASSERT_EQ(display.shown.size(), 2u);
    EXPECT_EQ(display.shown.back(), expected);
}

TEST(LogView, ActivationHandsTheActiveViewBackToTheCanvas) {
    CLogView log;
    RecordingFrame frame;
    auto* canvas = reinterpret_cast<CQuorvView*>(&frame); // only compared, never used
    log.m_pCanvasView = canvas;
    log.OnActivateView(false, frame);
    EXPECT_TRUE(frame.activated.empty());
    log.OnActivateView(true, frame);
    EXPECT_EQ(frame.activated, (std::vector<CQuorvView*>{canvas}));
}
