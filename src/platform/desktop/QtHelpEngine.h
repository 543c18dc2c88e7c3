#pragma once

#include "platform/desktop/HelpEngine.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <string>

class QListWidget;
class QTextBrowser;
class QWidget;

namespace tavo::platform {

// The program's help file: plain UTF-8 text in numbered topics. A line ".topic N Title" opens topic N; the
// lines up to the next such line are its text, in which a blank line separates paragraphs. Lines before the
// first topic are a comment. Lines that begin with "- " are the items of a list.
class HelpFile {
public:
    struct Topic {
        QString title;
        QString text;
    };

    static HelpFile parse(const QString& content);
    // The file `name` (no directory) from the program's data folders: $TAVO_DATA_DIR, the executable's
    // folder, its "data" subfolder and ../share/tavo beside it, in this order. Nothing when none has it. Works
    // with or without an application object.
    static std::optional<QString> locate(const QString& name);
    // Those folders, in that order.
    static QStringList folders();

    const Topic* topic(int number) const;
    const std::map<int, Topic>& topics() const { return topics_; }
    // Topic `number` as the help window shows it (empty when there is none): paragraphs, lists for lines that
    // begin with "- ", and every "topic N" a link "topic:N" to that topic.
    QString topicHtml(int number) const;

private:
    std::map<int, Topic> topics_;
};

// A help window of our own that opens the application's help file at a numbered topic. It lists every topic
// beside the one shown. A missing file or topic is reported when help is asked for; the program goes on.
class QtHelpEngine : public HelpEngine {
public:
    explicit QtHelpEngine(std::string helpFileName = "tavow.hlp");
    ~QtHelpEngine() override;

    // The application's help file (a name without directory, found as HelpFile::locate says).
    void setHelpFile(const std::string& name);
    const std::string& helpFile() const { return fileName_; }
    // Where failures are reported; an error box of its own by default.
    void setErrorReporter(std::function<void(const std::string&)> report) { report_ = std::move(report); }

    void showTopic(int topic) override;
    void showContents() override;  // topic 1

    // The help window, once help was asked for.
    QWidget* window() const;
    int shownTopic() const { return shown_; }

private:
    bool load();
    void ensureWindow();
    void display(int topic);

    std::string fileName_;
    std::string loadedFrom_;
    HelpFile file_;
    std::function<void(const std::string&)> report_;
    QPointer<QWidget> window_;
    QListWidget* list_ = nullptr;
    QTextBrowser* browser_ = nullptr;
    int shown_ = 0;
};

}  // namespace tavo::platform
