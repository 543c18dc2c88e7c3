#pragma once

#include "platform/desktop/FileDialogs.h"

#include <QPointer>
#include <QWidget>

namespace tavo::platform {

// Open and Save dialogs as Qt's own (non-native) file dialogs, modal over the program's main window.
// Open insists that the file exists; Save asks before replacing a file and needs an existing directory.
class QtFileDialogs : public FileDialogs {
public:
    // The window the dialogs are centred on; without one, the active window.
    void setParentWindow(QWidget* parent) { parent_ = parent; }

    std::optional<std::string> openFileName(const FileDialogRequest& request) override;
    std::optional<std::string> saveFileName(const FileDialogRequest& request) override;

private:
    QPointer<QWidget> parent_;
};

}  // namespace tavo::platform
