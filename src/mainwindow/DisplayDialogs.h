#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QColorDialog;

namespace tavo::mainwindow {

// The main window's font and colour dialogs, behind an interface so that the commands that use them can be
// driven without a modal dialog.
class DisplayDialogs {
public:
    virtual ~DisplayDialogs() = default;
    // The font dialog preset with `initial`, with an Apply button that hands over the font shown while the
    // dialog stays open. The chosen font on OK, nothing on Cancel.
    virtual std::optional<QFont> chooseFont(const QFont& initial, const std::function<void(const QFont&)>& apply) = 0;
    // The colour dialog as it was last left. The chosen colour on OK, nothing on Cancel.
    virtual std::optional<QColor> chooseColor() = 0;
};

class QtDisplayDialogs : public DisplayDialogs {
public:
    explicit QtDisplayDialogs(QWidget* parent) : parent_(parent) {}
    ~QtDisplayDialogs() override;

    std::optional<QFont> chooseFont(const QFont& initial, const std::function<void(const QFont&)>& apply) override;
    std::optional<QColor> chooseColor() override;

private:
    QPointer<QWidget> parent_;
    QPointer<QColorDialog> colors_;
};

}  // namespace tavo::mainwindow
