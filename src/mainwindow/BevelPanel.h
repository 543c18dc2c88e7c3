#pragma once

#include <QColor>
#include <QWidget>

namespace tavo::mainwindow {

// A panel drawn as the classic 3-D panel: an optional one-pixel black border, then the outer bevel, a band of
// the panel's colour (the border width), the inner bevel, and the face with its centred caption. Child
// positions are given within the area inside the black border, as the classic panel counts them.
class BevelPanel : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    struct Style {
        QColor color{192, 192, 192};  // silver
        Bevel outer = Bevel::Raised;
        Bevel inner = Bevel::None;
        int bevelWidth = 1;   // [px] of each bevel
        int borderWidth = 0;  // [px] of the band between the bevels
        bool singleBorder = false;
    };

    BevelPanel(QWidget* parent, const Style& style);

    // Places `child` at (x, y) within the area inside the border, at the given size.
    void place(QWidget* child, int x, int y, int width, int height) const;

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    QColor color() const { return style_.color; }
    void setColor(const QColor& color);
    const Style& style() const { return style_; }

Q_SIGNALS:
    // A left click on the panel itself.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Style style_;
    QString caption_;
};

}  // namespace tavo::mainwindow
