/*
 * Checks the shipped help file and the Qt help window that shows it. Topic numbers gathered from
 * literals, the forms' kHelpTopic constants and the menu tables must each resolve to a titled
 * topic with enough text in the installed file, which is found through HelpFile::locate and read
 * with HelpFile::parse. Small inline texts pin down how parse splits topics and how topicHtml
 * turns lists and topic mentions into links. The QtHelpEngine tests open its window and follow a
 * link, check that no text is clipped and that the window comes in front of a stay-on-top window,
 * and check that a missing file is reported once and no window is made.
 */
#include "conditions/BandConditionsForm.h"
#include "course/CourseForms.h"
#include "course/CharacterDrillForm.h"
#include "mainwindow/MainMenus.h"
#include "platform/desktop/QtHelpEngine.h"
#include "sessions/CopyHistoryForm.h"
#include "sessions/CopyScoreForm.h"
#include "support/FontSets.h"
#include "support/LayoutChecks.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace tavo::platform {
namespace {

// Every topic the program opens: Contents, the command-line boxes, the windows' Help buttons, the menu items
// and the dialogs' popup menus.
std::set<int> topicsInUse()
{
    std::set<int> topics{1, 6, 7, 8, 9, 52, 53, 54, 55, 56, 57, 58, 59};
    // Both loops include their end values, so 10 to 32 adds 23 topics and 42 to 51 adds 10.
    for (int t = 10; t <= 32; ++t)
        topics.insert(t);
    for (int t = 42; t <= 51; ++t)
        topics.insert(t);
    topics.insert({sessions::TCopyScoreForm::kHelpTopic, sessions::TCopyHistoryForm::kHelpTopic});
    // The Band Conditions window's topic and those it sends the reader on to.
    topics.insert({conditions::TBandConditionsForm::kHelpTopic, 133, 134});
    topics.insert({course::TCourseForm::kHelpTopic, course::TProgressForm::kHelpTopic});
    topics.insert(course::CharacterDrillForm::kHelpTopic);
    return topics;
}

void collectMenuTopics(const std::vector<mainwindow::MenuEntry>& entries, std::set<int>& out)
{
    // Walks the menu tree depth first. An entry whose helpTopic is 0 adds nothing, but its
    // children are still walked, and the set merges topics that several entries share.
    for (const auto& e : entries) {
        if (e.helpTopic != 0)
            out.insert(e.helpTopic);
        collectMenuTopics(e.children, out);
    }
}

HelpFile installedHelpFile()
{
    const auto path = HelpFile::locate("tavow.hlp");
    // EXPECT rather than ASSERT, so the test goes on after the message. With no path, the QFile
    // names an empty file, open fails, readAll gives an empty array and parse receives an empty
    // string.
    EXPECT_TRUE(path.has_value()) << "tavow.hlp not found; TAVO_DATA_DIR should name the data folder";
    QFile f(path.value_or(QString()));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return HelpFile::parse(QString::fromUtf8(f.readAll()));
}

TEST(HelpFile, HasATitledTextForEveryTopicInUse)
{
    const HelpFile file = installedHelpFile();
    for (int topic : topicsInUse()) {
        const auto* t = file.topic(topic);
        ASSERT_NE(t, nullptr) << "topic " << topic;
        EXPECT_FALSE(t->title.isEmpty()) << "topic " << topic;
        // More than 60 characters, so a topic holding only a title line or a stub fails.
        EXPECT_GT(t->text.size(), 60) << "topic " << topic;
    }
    std::set<int> menuTopics;
    collectMenuTopics(mainwindow::MainMenus::menuBarEntries(), menuTopics);
    collectMenuTopics(mainwindow::MainMenus::popupEntries(), menuTopics);
    // Menu topics only need to exist; the title and length checks above cover the fixed set.
    for (int topic : menuTopics)
        EXPECT_NE(file.topic(topic), nullptr) << "menu topic " << topic;
}

// Closing a selection dialog by its window's close button is Cancel: each dialog's topic says so.
TEST(HelpFile, TheSelectionDialogsTopicsSayTheCloseButtonCancels)
{
    const HelpFile file = installedHelpFile();
    for (int topic : {55, 56, 58}) {
        const auto* t = file.topic(topic);
        ASSERT_NE(t, nullptr) << "topic " << topic;
        EXPECT_TRUE(t->text.contains(QStringLiteral("Cancel, Escape and the window's close button")))
            << "topic " << topic;
    }
}

TEST(HelpFile, ReadsNumberedTopicsAfterAComment)
{
    const HelpFile file = HelpFile::parse(QStringLiteral("comment\r\n.topic 7 Main\r\nOne\ntwo\n\nThree\n"
                                                         ".topic 12 Open\nText\n.topic x Not a topic\n"));
    // Trace: the text before the first ".topic" line is dropped, "\r\n" and "\n" both end lines,
    // and ".topic x" has no number, so it stays in topic 12's text. The result is two topics, 7
    // and 12, with the trailing newlines trimmed.
    ASSERT_EQ(file.topics().size(), 2u);
    EXPECT_EQ(file.topic(7)->title, "Main");
    EXPECT_EQ(file.topic(7)->text, "One\ntwo\n\nThree");
    EXPECT_EQ(file.topic(12)->text, "Text\n.topic x Not a topic");
    EXPECT_EQ(file.topic(3), nullptr);
}

TEST(HelpFile, ShowsListsAsListsAndLinksTheTopicsItNames)
{
    const HelpFile file = HelpFile::parse(
        QStringLiteral(".topic 3 Contents\nTopics:\n- The main window (topic 7)\n"
                       "- File menu\n  (topics 10 to 18)\n\nSee topic 52 & more, topics 9, 57 and 48.\n"));
    // "- " lines become list items, and the indented line joins its item with a space. "topic 52"
    // is linked as a whole phrase, while after "topics" each number gets its own link. The "&" is
    // escaped, and a gray footer names the topic.
    EXPECT_EQ(file.topicHtml(3).toStdString(),
              "<h2>Contents</h2><p>Topics:</p><ul><li>The main window (<a href=\"topic:7\">topic 7</a>)</li>"
              "<li>File menu (topics <a href=\"topic:10\">10</a> to <a href=\"topic:18\">18</a>)</li></ul>"
              "<p>See <a href=\"topic:52\">topic 52</a> &amp; more, topics <a href=\"topic:9\">9</a>, "
              "<a href=\"topic:57\">57</a> and <a href=\"topic:48\">48</a>.</p><p style=\"color:gray\">Topic 3</p>");

    // Every topic the installed file names is there to go to.
    const HelpFile installed = installedHelpFile();
    const QRegularExpression target(QStringLiteral(R"x(href="topic:(\d+)")x"));
    int links = 0;
    // The inner loop's step counts every match, so links totals all targets named across the
    // installed file. More than 20 shows that the linking is really exercised.
    for (const auto& [number, topic] : installed.topics())
        for (auto it = target.globalMatch(installed.topicHtml(number)); it.hasNext(); ++links)
            EXPECT_NE(installed.topic(it.next().captured(1).toInt()), nullptr) << "named in topic " << number;
    EXPECT_GT(links, 20);
}

TEST(HelpEngine, OpensItsWindowAtTheTopic)
{
    QtHelpEngine help;
    std::vector<std::string> reports;
    help.setErrorReporter([&](const std::string& r) { reports.push_back(r); });
    help.showTopic(7);
    ASSERT_NE(help.window(), nullptr);
    EXPECT_TRUE(help.window()->isVisible());
    EXPECT_EQ(help.shownTopic(), 7);
    auto* browser = help.window()->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains("The main window"));
    help.showContents();
    EXPECT_EQ(help.shownTopic(), 1);
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("topic:52")));
    EXPECT_EQ(help.shownTopic(), 52) << "a link opens the topic it names";
    // An unknown topic is shown as text in the browser and is not sent to the error reporter, so
    // reports stays empty.
    help.showTopic(99);
    EXPECT_TRUE(browser->toPlainText().contains("no help topic 99"));
    EXPECT_TRUE(reports.empty());
}

// The help window at its longest topic shows the topics' titles and its own text whole.
TEST(HelpEngine, NoTextIsClipped)
{
    QtHelpEngine help;
    help.showTopic(1);
    ASSERT_NE(help.window(), nullptr);
    // Lets pending layout and paint events run before ClippedText measures the window.
    QApplication::processEvents();
    EXPECT_EQ(test::ClippedText(*help.window()), std::vector<std::string>{});
}

// The same under every font set the tests know that the machine has.
TEST(FontSets, NoTextIsClippedInTheHelpWindowUnderEverySet)
{
    // Reruns the named test under each font set the machine has. The count returned must be at
    // least 2, so more than one set was tried.
    EXPECT_GE(test::RunUnderEveryFontSet(QStringLiteral("HelpEngine.NoTextIsClipped")), 2);
}

// Help asked for in a window that stays on top of the others (the Keyboard Copy window) comes in front of it.
TEST(HelpEngine, ComesInFrontOfAWindowThatStaysOnTop)
{
    QtHelpEngine help;
    QWidget onTop(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    onTop.show();
    help.showTopic(52);
    ASSERT_NE(help.window(), nullptr);
    EXPECT_TRUE(help.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Checks both the widget's flags and the native window's flags, then that the help window
    // really becomes active.
    EXPECT_TRUE(help.window()->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(QTest::qWaitForWindowActive(help.window()));

    onTop.hide();
    help.showTopic(7);
    // With the stay-on-top window hidden, the next showTopic drops the hint but keeps the help
    // window shown.
    EXPECT_FALSE(help.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(help.window()->isVisible());
}

TEST(HelpEngine, ReportsAMissingFileAndGoesOn)
{
    QtHelpEngine help("no-such-file.hlp");
    std::vector<std::string> reports;
    help.setErrorReporter([&](const std::string& r) { reports.push_back(r); });
    help.showTopic(1);
    ASSERT_EQ(reports.size(), 1u);
    // Where it was looked for, so the user can put it there: TAVO_DATA_DIR first.
    EXPECT_EQ(reports[0].rfind("Cannot find the help file no-such-file.hlp.\r\nIt was looked for in " +
                                   QDir::cleanPath(qEnvironmentVariable("TAVO_DATA_DIR")).toStdString() + ", ",
                               0),
              0u)
        << reports[0];
    // After the failed lookup, no help window has been created.
    EXPECT_EQ(help.window(), nullptr);
}

}  // namespace
}  // namespace tavo::platform
