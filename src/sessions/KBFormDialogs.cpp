#include "sessions/KBFormDialogs.h"

#include "platform/desktop/PixelFont.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace tavo::sessions {

// The dialog starts on the font `initial` is drawn in: it does not list the names fontconfig substitutes
// ("System"), and would start on some other font.
QtFontChooser::QtFontChooser(const QFont& initial, QWidget* parent)
    : dialog_(new QFontDialog(platform::shownFont(initial), parent))
{
    // The Apply button lives in the dialog's own button box, which only the non-native dialog has.
    dialog_->setOption(QFontDialog::DontUseNativeDialog);
}

QtFontChooser::~QtFontChooser() { delete dialog_.data(); }

std::optional<QFont> QtFontChooser::choose(const std::function<void(const QFont&)>& apply)
{
    QPushButton* applyButton = nullptr;
    if (auto* box = dialog_->findChild<QDialogButtonBox*>()) {
        applyButton = box->addButton(QDialogButtonBox::Apply);
        QObject::connect(applyButton, &QPushButton::clicked, dialog_, [this, apply] { apply(dialog_->currentFont()); });
    }
    const int result = dialog_->exec();
    delete applyButton;  // each showing brings its own handler
    if (result != QDialog::Accepted)
        return std::nullopt;
    return dialog_->selectedFont();
}

QtColorChooser::QtColorChooser(QWidget* parent) : dialog_(new QColorDialog(parent)) {}

QtColorChooser::~QtColorChooser() { delete dialog_.data(); }

std::optional<QColor> QtColorChooser::choose()
{
    if (dialog_->exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog_->selectedColor();
}

}  // namespace tavo::sessions
