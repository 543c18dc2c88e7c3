#pragma once

#include "platform/desktop/MessageBoxes.h"

#include <QPointer>
#include <QWidget>

namespace tavo::platform {

class HelpEngine;

// Message boxes as modal Qt dialogs over the program's main window. A box with a help topic has a Help
// button that opens the topic and leaves the box open.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(HelpEngine& help);

    // The window the boxes are centred on; without one, the active window.
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    void error(const std::string& text, int helpTopic = 0) override;
    void information(const std::string& text, int helpTopic = 0) override;
    Answer confirm(const std::string& text, int helpTopic = 0) override;
    void beep() override;

    // The program's texts break lines with CR LF, LF CR, or a lone CR or LF; each is one line break.
    static QString boxText(const std::string& text);

private:
    QWidget* parentWindow() const;

    HelpEngine& help_;
    QPointer<QWidget> parent_;
};

}  // namespace tavo::platform
