#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>

#include <functional>
#include <optional>

#include <QColorDialog>
#include <QFontDialog>

namespace tavo::sessions {

// The Keyboard Copy window's font dialog: it keeps its state between showings (it is not preset from the
// memo) and has an Apply button that hands over the font while the dialog stays open.
class FontChooser {
public:
    virtual ~FontChooser() = default;
    // Shows the dialog modally; `apply` runs on each Apply. The chosen font on OK, nothing on Cancel.
    virtual std::optional<QFont> choose(const std::function<void(const QFont&)>& apply) = 0;
};

// The window's colour dialog, also kept between showings.
class ColorChooser {
public:
    virtual ~ColorChooser() = default;
    virtual std::optional<QColor> choose() = 0;
};

class QtFontChooser : public FontChooser {
public:
    QtFontChooser(const QFont& initial, QWidget* parent);
    ~QtFontChooser() override;
    std::optional<QFont> choose(const std::function<void(const QFont&)>& apply) override;

private:
    QPointer<QFontDialog> dialog_;  // a child of the window it serves
};

class QtColorChooser : public ColorChooser {
public:
    explicit QtColorChooser(QWidget* parent);
    ~QtColorChooser() override;
    std::optional<QColor> choose() override;

private:
    QPointer<QColorDialog> dialog_;
};

}  // namespace tavo::sessions
