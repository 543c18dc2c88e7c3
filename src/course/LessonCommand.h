#pragma once

#include "course/CourseProgress.h"
#include "course/LessonText.h"
#include "documents/CommandLine.h"
#include "sessions/CopyHistory.h"
#include "sessions/HeadlessCommand.h"

#include <cstdint>
#include <vector>

namespace tavo::course {

// The request for a lesson's practice text as the Course window and "--generate --lesson" both make it: the
// course's order and minutes, the weakest of the lesson's characters in the latest scored copies of `history`
// (none when it holds no copies, so only the new character is favoured), the given timing and selection.
LessonRequest CourseLesson(const CourseState& state, int lesson, const std::vector<sessions::HistoryEntry>& history,
                           std::uint32_t seed, const records::CodeAttributes& timing,
                           const records::CharacterSelection& selection);

// A lesson's text, how long it sounds and at what speeds, in words: "lesson 3 (K M U R), 5:00 of sound at 20 wpm".
std::string LessonSummary(const LessonRequest& request, const LessonText& text);

// "--generate OUT --lesson N": the course and the copy history of the user's data folder.
sessions::LessonTextResult MakeHeadlessLesson(const documents::HeadlessRequest& request, std::uint32_t seed,
                                              const sessions::StartupRecords& records);

// The commands without a window, with the course's lessons.
int RunHeadlessCommand(const documents::Parameters& words);

}  // namespace tavo::course
