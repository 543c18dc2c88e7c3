#include "platform/desktop/QtMessageBoxes.h"

#include "platform/files/Cp1252.h"
#include "platform/desktop/DesktopWindows.h"
#include "platform/desktop/HelpEngine.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace tavo::platform {
namespace {

struct BoxKind {
    const char* title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

constexpr BoxKind kError{"Error", QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok};
constexpr BoxKind kInformation{"Information", QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok};
constexpr BoxKind kConfirm{"Confirm", QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           QMessageBox::Yes};

QMessageBox::StandardButton show(QWidget* parent, HelpEngine& help, const BoxKind& kind, const std::string& text,
                                 int helpTopic)
{
    QMessageBox box(kind.icon, QString::fromLatin1(kind.title), QtMessageBoxes::boxText(text), kind.buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(kind.defaultButton);
    QPushButton* helpButton = helpTopic != 0 ? box.addButton(QMessageBox::Help) : nullptr;
    // The help window, a window of its own, stays usable while such a box waits for its answer.
    if (helpButton != nullptr && parent != nullptr)
        box.setWindowModality(Qt::WindowModal);
    // Not hidden behind the Keyboard Copy window, which stays on top of all others.
    KeepInFrontOfOnTopWindows(box);
    box.exec();
    // Help opens the topic and the box comes back: it is answered only by its other buttons.
    while (helpButton != nullptr && box.clickedButton() == helpButton) {
        help.showTopic(helpTopic);
        box.exec();
    }
    auto* clicked = box.clickedButton();
    if (clicked == nullptr)  // closed by Escape or the close box
        return (kind.buttons & QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::Ok;
    return box.standardButton(clicked);
}

}  // namespace

QtMessageBoxes::QtMessageBoxes(HelpEngine& help) : help_(help) {}

QString QtMessageBoxes::boxText(const std::string& text)
{
    QString s = toQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

QWidget* QtMessageBoxes::parentWindow() const { return parent_ ? parent_.data() : QApplication::activeWindow(); }

void QtMessageBoxes::error(const std::string& text, int helpTopic)
{
    show(parentWindow(), help_, kError, text, helpTopic);
}

void QtMessageBoxes::information(const std::string& text, int helpTopic)
{
    show(parentWindow(), help_, kInformation, text, helpTopic);
}

Answer QtMessageBoxes::confirm(const std::string& text, int helpTopic)
{
    switch (show(parentWindow(), help_, kConfirm, text, helpTopic)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

void QtMessageBoxes::beep() { QApplication::beep(); }

}  // namespace tavo::platform
