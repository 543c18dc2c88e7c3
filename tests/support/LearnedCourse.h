#pragma once

// The course's learned characters as the program reads them for the drills: a progress file on disk with a
// lesson reached, read by the course's commands (CourseCommands::learnedCharacters) the first time a drill asks,
// with no Course window ever opened.
#include "course/Course.h"
#include "course/CourseCommands.h"
#include "engine/CharacterSender.h"
#include "engine/CodeEngine.h"
#include "records/CharacterSelection.h"
#include "records/CodeAttributes.h"
#include "records/RunState.h"
#include "records/TextBuffer.h"
#include "sessions/CopyHistory.h"
#include "sessions/RenderView.h"
#include "sessions/TextRun.h"
#include "support/FakeServices.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace tavo::test {

class LearnedCourse {
public:
    // Writes a course whose lesson `reached` is open (each lesson before it passed) into a folder of its own,
    // with the course's own order or `order` (symbols, as ParseOrder gives them).
    LearnedCourse(FakeWorld& world, int reached, const std::string& order = {})
        : world_(world), path_(dir_.filePath(QStringLiteral("course-progress.json")))
    {
        course::Course writing(path_, now);
        EXPECT_EQ(writing.load(), "");
        if (!order.empty()) {
            EXPECT_EQ(writing.setOrder(order), "");
        }
        for (int lesson = 1; lesson < reached; ++lesson) {
            course::LessonOutcome outcome{};
            EXPECT_EQ(writing.recordLesson(lesson, 100.0, outcome), "");
        }
    }
    LearnedCourse(const LearnedCourse&) = delete;
    LearnedCourse& operator=(const LearnedCourse&) = delete;

    // What the drills are given: the characters of the lessons reached, read through the course's commands.
    std::string learned() { return commands_.learnedCharacters(); }

private:
    static QDateTime now() { return QDateTime(QDate(2026, 12, 13), QTime(16, 0), Qt::UTC); }

    FakeWorld& world_;
    QTemporaryDir dir_;
    QString path_;
    course::Course course_{path_, now};
    records::TimingState timing_;
    records::CharacterSelection selection_;
    records::RunState run_;
    records::TextBuffer buffer_;
    engine::CodeEngine engine_{world_.clock, world_.pump, world_.tone, timing_.Live};
    engine::CharacterSender sender_{engine_, run_, selection_};
    sessions::CopyHistory history_{dir_.filePath(QStringLiteral("copy-history.json")), now};
    sessions::RenderView view_;
    sessions::TextRun textRun_{view_, engine_, sender_, run_, selection_, buffer_, world_.pump};
    course::CourseCommands commands_{course::CourseServices{timing_,
                                                            selection_,
                                                            engine_,
                                                            sender_,
                                                            history_,
                                                            textRun_,
                                                            world_.boxes,
                                                            world_.help,
                                                            nullptr,
                                                            {},
                                                            {},
                                                            {},
                                                            {}},
                                     course_};
};

}  // namespace tavo::test
