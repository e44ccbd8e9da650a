// SPDX-License-Identifier: MIT
// The log: newest entry first, one "\r\n" after each, each entry put at the
// top of the display, and the hand-back of activation to the canvas.
#include <gtest/gtest.h>

#include "editor/LogView.h"

namespace {
// Keeps the text as a display would show it, and what it was asked.
struct RecordingDisplay : LogDisplay {
    std::string text;
    int wholeTexts = 0;
    void ShowText(const std::string& t) override {
        text = t;
        ++wholeTexts;
    }
    void InsertAtTop(const std::string& entry) override { text = entry + text; }
};
struct RecordingFrame : ActiveViewSink {
    std::vector<CQuorvView*> activated;
    void SetActiveView(CQuorvView* view) override { activated.push_back(view); }
};
} // namespace

TEST(LogView, NewestEntryFirstInTheLogAndOnTheDisplay) {
    RecordingDisplay display;
    CLogView log(&display);
    EXPECT_EQ(log.m_strLog, "");
    log.AddToLog("--->sp3\r\n\tnew total points = 8\r\n\tpolygon is open");
    log.AddToLog("--->sp4\r\n\tnew total points = 13\r\n\tpolygon is open");
    const std::string expected = "--->sp4\r\n\tnew total points = 13\r\n\tpolygon is open\r\n"
                                 "--->sp3\r\n\tnew total points = 8\r\n\tpolygon is open\r\n";
    EXPECT_EQ(log.m_strLog, expected);
    EXPECT_EQ(log.m_strLog.str(), expected);
    EXPECT_EQ(log.m_strLog.size(), expected.size());
    EXPECT_EQ(display.text, expected);
    EXPECT_EQ(display.wholeTexts, 0) << "the display was refilled";

    // A display attached later gets the whole text once.
    RecordingDisplay later;
    log.SetDisplay(&later);
    EXPECT_EQ(later.text, expected);
    EXPECT_EQ(later.wholeTexts, 1);
}

// Text set whole (as tests and the soak run do) is one piece; entries go in
// front of it, and the comparisons see the text newest first.
TEST(LogView, TextSetWholeThenEntries) {
    CLogView log;
    log.m_strLog = "older";
    log.AddToLog("b");
    log.AddToLog("");
    log.AddToLog("c");
    EXPECT_EQ(log.m_strLog, "c\r\n\r\nb\r\nolder");
    EXPECT_FALSE(log.m_strLog == "c\r\n\r\nb\r\nolde");
    EXPECT_FALSE(log.m_strLog == "c\r\n\r\nb\r\noldex");
    EXPECT_FALSE(log.m_strLog == "b\r\nc\r\n\r\nolder");
    log.m_strLog.clear();
    EXPECT_TRUE(log.m_strLog.empty());
    log.AddToLog("d");
    EXPECT_EQ(std::string(log.m_strLog), "d\r\n");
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
