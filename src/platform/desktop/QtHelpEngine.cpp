#include "platform/desktop/QtHelpEngine.h"

#include "platform/desktop/Accessibility.h"
#include "platform/desktop/DesktopWindows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBrowser>

namespace tavo::platform {
namespace {

const QRegularExpression kTopicLine(QStringLiteral(R"(^\.topic\s+(\d+)\s*(.*)$)"));

// "topic 7", "topics 10 to 18", "topics 9, 57 and 48".
const QRegularExpression kTopicReference(QStringLiteral(R"(\btopics? \d+(?:(?:, | to | and )\d+)*)"));
const QRegularExpression kNumber(QStringLiteral(R"((\d+))"));

QString link(const QString& number, const QString& text)
{
    return QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(number, text);
}

// Escaped text in which every reference to topics links to each topic it names: a single topic by the whole
// reference, several by their numbers.
QString withLinks(const QString& text)
{
    const QString escaped = text.toHtmlEscaped();
    QString out;
    qsizetype at = 0;
    for (auto it = kTopicReference.globalMatch(escaped); it.hasNext();) {
        const auto m = it.next();
        out += escaped.mid(at, m.capturedStart() - at);
        const QString reference = m.captured(0);
        if (reference.startsWith(u"topics")) {
            QString linked = reference;
            linked.replace(kNumber, QStringLiteral("<a href=\"topic:\\1\">\\1</a>"));
            out += linked;
        } else {
            out += link(kNumber.match(reference).captured(0), reference);
        }
        at = m.capturedEnd();
    }
    return out + escaped.mid(at);
}

// A topic's text as HTML: blank lines part paragraphs; lines that begin with "- " are the items of a list (a
// line that follows an item without a dash goes on with it), and lines before the first item are a paragraph
// that leads into the list.
QString toHtml(int number, const HelpFile::Topic& topic)
{
    QString html = QStringLiteral("<h2>%1</h2>").arg(topic.title.toHtmlEscaped());
    const auto paragraphs = topic.text.split(QRegularExpression(QStringLiteral(R"(\n\s*\n)")), Qt::SkipEmptyParts);
    for (const QString& p : paragraphs) {
        QStringList lead;
        QStringList items;
        for (const QString& raw : p.trimmed().split(QChar('\n'))) {
            const QString l = raw.trimmed();
            if (l.startsWith(QStringLiteral("- ")))
                items.append(l.mid(2).trimmed());
            else if (items.isEmpty())
                lead.append(l);
            else
                items.last() += QChar(' ') + l;
        }
        if (!lead.isEmpty())
            html += QStringLiteral("<p>%1</p>").arg(withLinks(lead.join(QChar(' '))));
        if (!items.isEmpty()) {
            html += QStringLiteral("<ul>");
            for (const QString& item : items)
                html += QStringLiteral("<li>%1</li>").arg(withLinks(item));
            html += QStringLiteral("</ul>");
        }
    }
    html += QStringLiteral("<p style=\"color:gray\">Topic %1</p>").arg(number);
    return html;
}

// The folder of the running program. Before the application object exists (the console commands), from the
// link the kernel keeps to the executable.
QString programFolder()
{
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

}  // namespace

QString HelpFile::topicHtml(int number) const
{
    const Topic* t = topic(number);
    return t == nullptr ? QString() : toHtml(number, *t);
}

HelpFile HelpFile::parse(const QString& content)
{
    HelpFile file;
    Topic* current = nullptr;
    QString text = content;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : text.split(QChar('\n'))) {
        const auto m = kTopicLine.match(line);
        if (m.hasMatch()) {
            current = &file.topics_[m.captured(1).toInt()];
            current->title = m.captured(2).trimmed();
            current->text.clear();
        } else if (current != nullptr) {
            current->text += line + QChar('\n');
        }
    }
    for (auto& [number, topic] : file.topics_)
        topic.text = topic.text.trimmed();
    return file;
}

QStringList HelpFile::folders()
{
    QStringList folders;
    const QString dataDir = qEnvironmentVariable("TAVO_DATA_DIR");
    if (!dataDir.isEmpty())
        folders.append(dataDir);
    const QString exeDir = programFolder();
    folders << exeDir << exeDir + QStringLiteral("/data") << exeDir + QStringLiteral("/../share/tavo");
    return folders;
}

std::optional<QString> HelpFile::locate(const QString& name)
{
    for (const QString& folder : folders()) {
        const QFileInfo candidate(QDir(folder), name);
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return std::nullopt;
}

const HelpFile::Topic* HelpFile::topic(int number) const
{
    auto it = topics_.find(number);
    return it == topics_.end() ? nullptr : &it->second;
}

QtHelpEngine::QtHelpEngine(std::string helpFileName)
    : fileName_(std::move(helpFileName)), report_([](const std::string& text) {
          QMessageBox::critical(nullptr, QStringLiteral("Help"), QString::fromStdString(text));
      })
{
}

QtHelpEngine::~QtHelpEngine() { delete window_.data(); }

void QtHelpEngine::setHelpFile(const std::string& name) { fileName_ = name; }

QWidget* QtHelpEngine::window() const { return window_.data(); }

bool QtHelpEngine::load()
{
    const auto path = HelpFile::locate(QString::fromStdString(fileName_));
    if (!path) {
        QStringList looked;
        for (const QString& folder : HelpFile::folders())
            looked.append(QDir::cleanPath(folder));
        report_("Cannot find the help file " + fileName_ + ".\r\nIt was looked for in " +
                looked.join(QStringLiteral(", ")).toStdString() + ".");
        return false;
    }
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly)) {
        report_("Cannot open the help file " + path->toStdString() + ": " + f.errorString().toStdString());
        return false;
    }
    // Read on every request, so the file that is shown is the file as it is now.
    file_ = HelpFile::parse(QString::fromUtf8(f.readAll()));
    loadedFrom_ = path->toStdString();
    return true;
}

void QtHelpEngine::ensureWindow()
{
    if (window_)
        return;
    // A top-level window of its own, not owned by the main window, so that modal boxes over the main
    // window do not block it.
    window_ = new QWidget(nullptr, Qt::Window);
    window_->setWindowTitle(QStringLiteral("Zarelo Help"));
    window_->resize(720, 480);
    auto* splitter = new QSplitter(window_);
    list_ = new QListWidget(splitter);
    browser_ = new QTextBrowser(splitter);
    browser_->setOpenLinks(false);
    list_->setAccessibleName(QStringLiteral("Topics"));
    browser_->setAccessibleName(QStringLiteral("Help topic"));
    NameScrollBars(*list_, list_->accessibleName());
    NameScrollBars(*browser_, browser_->accessibleName());
    splitter->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    QObject::connect(list_, &QListWidget::currentItemChanged, window_, [this](QListWidgetItem* item) {
        if (item != nullptr)
            display(item->data(Qt::UserRole).toInt());
    });
    // A topic named in the text opens when its link is clicked.
    QObject::connect(browser_, &QTextBrowser::anchorClicked, window_, [this](const QUrl& url) {
        bool ok = false;
        const int topic = url.path().toInt(&ok);
        if (url.scheme() == u"topic" && ok)
            showTopic(topic);
    });
}

void QtHelpEngine::display(int topic)
{
    shown_ = topic;
    if (file_.topic(topic) != nullptr)
        browser_->setHtml(file_.topicHtml(topic));
    else
        browser_->setPlainText(
            QStringLiteral("There is no help topic %1 in %2.").arg(topic).arg(QString::fromStdString(loadedFrom_)));
}

void QtHelpEngine::showTopic(int topic)
{
    if (topic == 0 || !load())
        return;
    ensureWindow();
    {
        const QSignalBlocker quiet(list_);
        list_->clear();
        for (const auto& [number, t] : file_.topics()) {
            auto* item = new QListWidgetItem(t.title, list_);
            item->setData(Qt::UserRole, number);
            if (number == topic)
                list_->setCurrentItem(item);
        }
    }
    // Every title whole, in the font the list is drawn in: the list is never narrower than the longest.
    list_->setMinimumWidth(list_->sizeHintForColumn(0) + 2 * list_->frameWidth() +
                           list_->verticalScrollBar()->sizeHint().width());
    display(topic);
    BringToFront(*window_);
}

void QtHelpEngine::showContents() { showTopic(1); }

}  // namespace tavo::platform
