/*
 * Qt's font and colour dialogs. The font dialog is built anew on each call, while the colour
 * dialog is made once and kept, so it reopens as last left.
 */
#include "mainwindow/DisplayDialogs.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>

namespace tavo::mainwindow {

// The QPointer is null if the parent already deleted the dialog, and deleting null does nothing.
QtDisplayDialogs::~QtDisplayDialogs() { delete colors_.data(); }

std::optional<QFont> QtDisplayDialogs::chooseFont(const QFont& initial, const std::function<void(const QFont&)>& apply)
{
    QFontDialog dialog(initial, parent_);
    // The Apply button goes into the dialog's own button box, which only the non-native dialog has.
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // Without a button box there is no Apply button, but the dialog still works.
    if (auto* box = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* applyButton = box->addButton(QDialogButtonBox::Apply);
        QObject::connect(applyButton, &QPushButton::clicked, &dialog,
                         [&dialog, &apply] { apply(dialog.currentFont()); });
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
}

std::optional<QColor> QtDisplayDialogs::chooseColor()
{
    // Created on first use only.
    if (!colors_)
        colors_ = new QColorDialog(parent_);
    if (colors_->exec() != QDialog::Accepted)
        return std::nullopt;
    return colors_->selectedColor();
}

}  // namespace tavo::mainwindow
