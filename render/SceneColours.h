// SPDX-License-Identifier: MIT
// Every colour the scene draws with, in single precision, with the exact bit
// patterns the canvas uses (0.1f is 0x3DCCCCCD, 0.3f is 0x3E99999A). The
// background is the GL's default clear colour, black.
#pragma once

struct SceneColour {
    float r, g, b;
};

inline constexpr float kTenth = 0.1f;
inline constexpr float kGrey = 0.3f;

inline constexpr SceneColour kGridColour{kTenth, kTenth, kTenth};
inline constexpr SceneColour kPreviousSegmentColour{kGrey, kGrey, kGrey};
inline constexpr SceneColour kPreviousDotColour{1.0f, 1.0f, 1.0f};
inline constexpr SceneColour kCurrentSegmentColour{0.5f, 1.0f, 0.5f};
inline constexpr SceneColour kFirstMarkerColour{1.0f, 1.0f, kTenth};   // yellow
inline constexpr SceneColour kLastMarkerColour{kTenth, kTenth, 1.0f};  // blue
inline constexpr SceneColour kOtherMarkerColour{1.0f, kTenth, kTenth}; // red
inline constexpr SceneColour kStaticMarkerColour{1.0f, 1.0f, 1.0f};    // white, over the others
inline constexpr SceneColour kUnmarkedPointColour{kTenth, kTenth, 1.0f};

// The preview's and the comb's, used by nothing else on the canvas.
inline constexpr float kPreviewRed = 0.0f;
inline constexpr float kPreviewGreen = 0.75f;
inline constexpr float kPreviewBlue = 1.0f;
inline constexpr float kCombRed = 1.0f;
inline constexpr float kCombGreen = 0.5f;
inline constexpr float kCombBlue = 0.0f;
