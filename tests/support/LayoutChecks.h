#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tavo::test {

// What the layout check leaves alone in a window: widgets whose text is cut short by design (an elided file
// name), with everything inside them.
struct LayoutAllowances {
    std::set<const QWidget*> cutByDesign;
};

namespace layout_detail {

inline std::string describe(const QWidget* w)
{
    QString text;
    if (const auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (const auto* g = qobject_cast<const QGroupBox*>(w))
        text = g->title();
    else if (const auto* e = qobject_cast<const QLineEdit*>(w))
        text = e->displayText();
    else if (const auto* c = qobject_cast<const QComboBox*>(w))
        text = c->currentText();
    else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        text = s->text();
    text = text.simplified();
    if (text.size() > 40)
        text = text.left(37) + QStringLiteral("...");
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += u' ' + w->objectName();
    if (!text.isEmpty())
        name += QStringLiteral(" \"%1\"").arg(text);
    return name.toStdString();
}

inline std::string size(QSize s) { return std::to_string(s.width()) + " x " + std::to_string(s.height()); }

// A widget that a view or a compound control makes for itself (a table's viewport and scroll bars, a spin
// box's line edit); the control is checked as a whole instead.
inline bool isPartOfAControl(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window->parentWidget(); p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QChartView*>(p))
            return true;
        // Inside a plain scroll area only what is not its own content (scroll bars, corner) is its own.
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p))
            if (!area->viewport()->isAncestorOf(w))
                return true;
    }
    return false;
}

// Inside a scroll area's viewport a widget may lie beyond what shows: it is scrolled to.
inline bool isScrolledContent(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
    return false;
}

// What of the window the widget's parents leave visible, in the window's coordinates.
inline QRect visibleArea(const QWidget* w, const QWidget* window)
{
    QRect area = window->rect();
    for (const QWidget* p = w->parentWidget(); p != nullptr && p != window; p = p->parentWidget())
        area &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return area;
}

// Width and height a push button's caption and icon take, as the style draws them side by side.
inline QSize pushButtonLabel(const QPushButton* b)
{
    const QSize text = b->text().isEmpty() ? QSize() : b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    if (b->icon().isNull())
        return text;
    const QSize icon = b->iconSize();
    return {icon.width() + (text.isEmpty() ? 0 : 4 + text.width()), std::max(icon.height(), text.height())};
}

inline QRect pushButtonContents(const QPushButton* b)
{
    QStyleOptionButton option;
    option.initFrom(b);
    option.features = QStyleOptionButton::None;
    if (b->isFlat())
        option.features |= QStyleOptionButton::Flat;
    if (b->menu() != nullptr)
        option.features |= QStyleOptionButton::HasMenu;
    if (b->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (b->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    option.text = b->text();
    option.icon = b->icon();
    option.iconSize = b->iconSize();
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &option, b);
}

// Where a line edit draws its text: inside its frame and text margins, less the two pixels a side it keeps.
inline int lineEditTextWidth(const QLineEdit* e)
{
    QStyleOptionFrame panel;
    panel.initFrom(e);
    panel.rect = e->rect();
    panel.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, e) : 0;
    panel.midLineWidth = 0;
    panel.state |= QStyle::State_Sunken;
    const QRect r = e->style()->subElementRect(QStyle::SE_LineEditContents, &panel, e).marginsRemoved(e->textMargins());
    return r.width() - 4;
}

inline QRect groupBoxTitle(const QGroupBox* g)
{
    QStyleOptionGroupBox option;
    option.initFrom(g);
    option.text = g->title();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    option.textAlignment = g->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (g->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    if (g->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    QRect title = g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, g);
    if (g->isCheckable())
        title |= g->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, g);
    return title;
}

// The header's captions whole: each shown section as wide (across) or as tall (down) as its text and margins.
inline void checkHeader(const QHeaderView* h, std::vector<std::string>& found)
{
    if (h->isHidden() || h->model() == nullptr)
        return;
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    const int count = h->count();
    for (int i = 0; i < count; ++i) {
        if (h->isSectionHidden(i))
            continue;
        const QString text = h->model()->headerData(i, h->orientation(), Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        const QFontMetrics fm(h->font());
        const QSize needed(fm.horizontalAdvance(text) + 2 * margin, fm.height());
        if (h->orientation() == Qt::Horizontal) {
            if (h->sectionSize(i) < needed.width())
                found.push_back(describe(h->parentWidget()) + ": the column \"" + text.toStdString() + "\" is " +
                                std::to_string(h->sectionSize(i)) + " px wide, its heading needs " +
                                std::to_string(needed.width()));
            if (h->height() < needed.height())
                found.push_back(describe(h->parentWidget()) + ": the headings are " + std::to_string(h->height()) +
                                " px tall, their text needs " + std::to_string(needed.height()));
        } else if (h->sectionSize(i) < needed.height() || h->width() < needed.width()) {
            found.push_back(describe(h->parentWidget()) + ": the row heading \"" + text.toStdString() + "\" is " +
                            std::to_string(h->width()) + " x " + std::to_string(h->sectionSize(i)) + " px, needs " +
                            size(needed));
        }
    }
}

// A table's cells whole: each column as wide as its widest shown cell, or where the cells wrap their text
// (QTableView's default) as its widest word; each row as tall as its tallest cell (its lines at the column's
// width).
inline void checkCells(const QTableView* view, std::vector<std::string>& found)
{
    const auto* base = static_cast<const QAbstractItemView*>(view);
    const QAbstractItemModel* model = view->model();
    if (model == nullptr)
        return;
    const int rows = model->rowCount(view->rootIndex());
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int c = 0; c < model->columnCount(view->rootIndex()); ++c) {
        if (view->isColumnHidden(c))
            continue;
        int needed = 0;
        if (!view->wordWrap()) {
            needed = base->sizeHintForColumn(c);
        } else {
            for (int r = 0; r < rows; ++r) {
                const QModelIndex cell = model->index(r, c, view->rootIndex());
                const QVariant font = cell.data(Qt::FontRole);
                const QFontMetrics fm(font.isValid() ? font.value<QFont>() : view->font());
                const QStringList words = cell.data(Qt::DisplayRole).toString().split(u' ', Qt::SkipEmptyParts);
                for (const QString& word : words)
                    needed = std::max(needed, fm.horizontalAdvance(word) + margins);
            }
        }
        if (view->columnWidth(c) < needed)
            found.push_back(describe(view) + ": column " + std::to_string(c) + " is " +
                            std::to_string(view->columnWidth(c)) + " px wide, its cells need " +
                            std::to_string(needed));
    }
    for (int r = 0; r < rows; ++r) {
        if (view->isRowHidden(r))
            continue;
        const int needed = base->sizeHintForRow(r);
        if (view->rowHeight(r) < needed)
            found.push_back(describe(view) + ": row " + std::to_string(r) + " is " +
                            std::to_string(view->rowHeight(r)) + " px tall, its cells need " + std::to_string(needed));
    }
}

// What one widget needs for its own text, against what it has; a line for each shortfall.
inline void checkText(const QWidget* w, std::vector<std::string>& found)
{
    const auto shortOf = [&](const char* what, QSize has, QSize needs) {
        if (has.width() < needs.width() || has.height() < needs.height())
            found.push_back(describe(w) + ": " + what + " " + size(has) + ", its text needs " + size(needs));
    };
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty())
            return;
        if (l->wordWrap()) {
            // A wrapped label needs its longest word across and every line its width gives down.
            shortOf("is", l->size(), {l->minimumSizeHint().width(), l->heightForWidth(l->width())});
        } else {
            shortOf("is", l->size(), l->sizeHint());
        }
    } else if (const auto* b = qobject_cast<const QPushButton*>(w)) {
        shortOf("shows its caption in", pushButtonContents(b).size(), pushButtonLabel(b));
    } else if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        shortOf("is", w->size(), w->sizeHint());
    } else if (const auto* t = qobject_cast<const QToolButton*>(w)) {
        // A tool button that shows a caption (not an arrow or an icon alone).
        if (!t->text().isEmpty() && t->toolButtonStyle() != Qt::ToolButtonIconOnly && t->arrowType() == Qt::NoArrow)
            shortOf("is", w->size(), w->sizeHint());
    } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        if (!g->title().isEmpty() && !g->rect().contains(groupBoxTitle(g)))
            found.push_back(describe(w) + ": the title takes " + size(groupBoxTitle(g).size()) + " at x " +
                            std::to_string(groupBoxTitle(g).x()) + " of a box " + size(g->size()));
    } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        const QString shown = e->displayText().isEmpty() ? e->placeholderText() : e->displayText();
        const int needed = shown.isEmpty() ? 0 : e->fontMetrics().horizontalAdvance(shown);
        shortOf("shows", {lineEditTextWidth(e), e->height()}, {needed, e->minimumSizeHint().height()});
    } else if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)) {
        // Both size their least to the widest value they can show (a spin box's range, every item of a combo).
        shortOf("is", w->size(), w->minimumSizeHint());
    } else if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
        // Menus that do not fit go behind an extension button.
        for (const QAction* a : bar->actions())
            if (a->isVisible() && !bar->rect().contains(bar->actionGeometry(const_cast<QAction*>(a))))
                found.push_back(describe(w) + ": the menu \"" + a->text().toStdString() + "\" does not fit");
        if (const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
            if (more->isVisible())
                found.push_back(describe(w) + ": menus are hidden behind the extension button");
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i) && !tabs->rect().contains(tabs->tabRect(i)))
                found.push_back(describe(w) + ": the tab \"" + tabs->tabText(i).toStdString() + "\" does not fit");
    } else if (const auto* list = qobject_cast<const QListView*>(w)) {
        // A list's entries whole across, without scrolling sideways.
        const int needed = static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(0);
        if (list->viewMode() == QListView::ListMode && list->viewport()->width() < needed)
            found.push_back(describe(w) + ": shows its entries in " + std::to_string(list->viewport()->width()) +
                            " px, the widest needs " + std::to_string(needed));
    } else if (const auto* table = qobject_cast<const QTableView*>(w)) {
        checkHeader(table->horizontalHeader(), found);
        checkHeader(table->verticalHeader(), found);
        checkCells(table, found);
    } else if (const auto* chart = qobject_cast<const QChartView*>(w)) {
        // Qt Charts elides a title wider than the chart.
        const QChart* c = chart->chart();
        const int room = static_cast<int>(c->size().width()) - c->margins().left() - c->margins().right();
        const int needed = QFontMetrics(c->titleFont()).horizontalAdvance(c->title());
        if (!c->title().isEmpty() && needed > room)
            found.push_back(describe(w) + ": the title \"" + c->title().toStdString() + "\" needs " +
                            std::to_string(needed) + " px, the chart gives it " + std::to_string(room));
    }
}

// The area a control's text takes, for telling whether two controls overlap: a group box only its title.
inline QRect textArea(const QWidget* w, const QWidget* window)
{
    const QPoint at = w->mapTo(window, QPoint(0, 0));
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title().isEmpty() ? QRect() : groupBoxTitle(g).translated(at);
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
        if (l->text().isEmpty())
            return {};
        // A label's box may reach beyond its text (a centred title in a taller box), and the lines of labels
        // set close may share the space above and below their letters: a line of plain text takes what its
        // letters cover, where the alignment puts the line.
        const QRect inside = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->wordWrap() || l->textFormat() == Qt::RichText ||
            (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            return inside.translated(at);
        const QFontMetrics fm = l->fontMetrics();
        const QRect line =
            QStyle::alignedRect(l->layoutDirection(), l->alignment(), fm.size(Qt::TextShowMnemonic, l->text()), inside);
        const QRect ink = fm.tightBoundingRect(QString(l->text()).remove(u'&'));
        return QRect(line.x(), line.y() + fm.ascent() + ink.top(), line.width(), ink.height()).translated(at);
    }
    if (qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
        qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w))
        return {at, w->size()};
    return {};
}

}  // namespace layout_detail

// Every piece of text in the shown `window` that does not show whole, one readable line each; empty when
// nothing is clipped. Checked, for each visible control:
//  - it lies inside what its parents leave visible (content of a scroll area is scrolled to instead);
//  - it is as large as its text needs in the font it is drawn in: a label its size hint (a word-wrapped one its
//    longest word across and its lines at its width down), a push button its caption and icon inside the frame
//    the style draws, check boxes, radio and tool buttons their size hint, a spin box its widest value, a combo
//    box its widest item, a line edit its text (or its placeholder) and a line's height, a group box its title;
//  - tables: every heading and every cell shown whole; lists: every entry across; menu bars: no menu behind the
//  extension button; tab bars:
//    every tab; Qt Charts views: the title not elided;
//  - no two controls' texts overlap.
inline std::vector<std::string> ClippedText(const QWidget& window, const LayoutAllowances& allow = {})
{
    using namespace layout_detail;
    std::vector<std::string> found;
    if (!window.isVisible()) {
        found.push_back(describe(&window) + ": the window is not shown");
        return found;
    }
    const auto allowed = [&](const QWidget* w) {
        for (const QWidget* p = w; p != nullptr; p = p->parentWidget())
            if (allow.cutByDesign.count(p) != 0)
                return true;
        return false;
    };
    std::vector<std::pair<const QWidget*, QRect>> texts;
    checkText(&window, found);
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || w->window() != &window || isPartOfAControl(w, &window) || allowed(w))
            continue;
        checkText(w, found);
        const QRect area = textArea(w, &window);
        if (area.isEmpty())
            continue;
        const bool scrolled = isScrolledContent(w, &window);
        if (!scrolled && !visibleArea(w, &window).contains(area))
            found.push_back(describe(w) + ": lies at " + std::to_string(area.x()) + ", " + std::to_string(area.y()) +
                            " (" + size(area.size()) + "), outside what its parents show");
        // Scrolled content overlaps nothing where the scroll area hides it.
        texts.emplace_back(w, scrolled ? area & visibleArea(w, &window) : area);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const auto& [a, ra] = texts[i];
            const auto& [b, rb] = texts[j];
            if (a->isAncestorOf(b) || b->isAncestorOf(a) || !ra.intersects(rb))
                continue;
            found.push_back(describe(a) + " and " + describe(b) + " overlap");
        }
    }
    return found;
}

}  // namespace tavo::test
