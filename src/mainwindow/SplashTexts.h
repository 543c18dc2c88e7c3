#pragma once

namespace tavo::mainwindow {

// The texts the splash and the about box share.
inline constexpr const char* kFullNameFirst = "Zarelo";
inline constexpr const char* kFullNameSecond = "Morse Code Trainer";
inline constexpr const char* kVersion = "Version 3.13";
inline constexpr const char* kMakerLines[] = {"The Zarelo developers", "Free Morse code trainer", "for Linux desktops"};

}  // namespace tavo::mainwindow
