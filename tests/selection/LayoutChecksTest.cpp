// The shared layout check finds each kind of cut text it looks for, and lets pass what only looks like it: a
// wrapped label, centred labels whose boxes overlap, a scroll area's content beyond its view, an arrow button.
#include "support/LayoutChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavo::test {
namespace {

// Joins the findings one per line, each ending in a newline, so a single substring search covers
// them all; no findings give "", which the cases expecting nothing compare against.
std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& line : lines)
        all += line + '\n';
    return all;
}

// Each case builds widgets into a 300 x 200 window, shows it and lets events run before
// ClippedText looks. An expected finding is searched for as a substring because the full text
// carries sizes that depend on the fonts.
TEST(LayoutChecks, FindEachKindOfCutTextAndPassWhatOnlyLooksCut)
{
    struct Case {
        const char* name;
        std::function<void(QWidget&)> build;  // in a window of 300 x 200
        const char* found;                    // what the finding names; nothing found when empty
    };
    const Case cases[] = {
        {"a label narrower than its text",
         [](QWidget& w) { (new QLabel(QStringLiteral("Weak characters:"), &w))->setGeometry(10, 10, 30, 20); },
         "QLabel \"Weak characters:\": is 30 x 20"},
        {"a button whose caption is cut",
         [](QWidget& w) {
             (new QPushButton(QStringLiteral("&Practise Weak Characters"), &w))->setGeometry(10, 10, 60, 26);
         },
         "QPushButton \"&Practise Weak Characters\": shows its caption in"},
        {"a check box cut",
         [](QWidget& w) { (new QCheckBox(QStringLiteral("Go on by itself"), &w))->setGeometry(10, 10, 40, 22); },
         "QCheckBox \"Go on by itself\": is 40"},
        {"a spin box narrower than its range",
         [](QWidget& w) {
             auto* s = new QSpinBox(&w);
             // A range up to 1000000 needs more than 30 pixels of text; the finding names the
             // shown value "0".
             s->setRange(0, 1000000);
             s->setGeometry(10, 10, 30, 24);
         },
         "QSpinBox \"0\": is 30"},
        {"a combo box narrower than an item",
         [](QWidget& w) {
             // The finding names the current text "Custom", though it is the longer item that
             // cannot fit in 90 pixels.
             auto* c = new QComboBox(&w);
             c->addItems({QStringLiteral("Custom"), QStringLiteral("Course's learned characters")});
             c->setGeometry(10, 10, 90, 24);
         },
         "QComboBox \"Custom\": is 90"},
        {"a line edit whose text is cut",
         [](QWidget& w) { (new QLineEdit(QStringLiteral("/dev/ttyUSB0"), &w))->setGeometry(10, 10, 40, 24); },
         "QLineEdit \"/dev/ttyUSB0\": shows"},
        {"a group box title cut",
         [](QWidget& w) { (new QGroupBox(QStringLiteral("Keys and mouse"), &w))->setGeometry(10, 10, 40, 80); },
         "QGroupBox \"Keys and mouse\": the title takes"},
        {"a label beyond its parent",
         [](QWidget& w) {
             auto* panel = new QWidget(&w);
             panel->setGeometry(0, 0, 120, 100);
             auto* l = new QLabel(QStringLiteral("Close"), panel);
             // Placed at x = 100 with its natural width, the label runs past the panel's right
             // edge at 120.
             l->setGeometry(100, 10, l->sizeHint().width(), l->sizeHint().height());
         },
         "QLabel \"Close\": lies at"},
        {"two buttons over each other",
         [](QWidget& w) {
             (new QPushButton(QStringLiteral("Start"), &w))->setGeometry(10, 10, 100, 30);
             (new QPushButton(QStringLiteral("Pause"), &w))->setGeometry(60, 20, 100, 30);
         },
         "QPushButton \"Start\" and QPushButton \"Pause\" overlap"},
        {"a column heading cut",
         [](QWidget& w) {
             auto* t = new QTableWidget(1, 2, &w);
             t->setHorizontalHeaderLabels({QStringLiteral("Character"), QStringLiteral("Error rate")});
             t->setGeometry(0, 0, 300, 200);
             // A 20-pixel column cannot show the heading "Error rate".
             t->setColumnWidth(1, 20);
         },
         "the column \"Error rate\" is"},
        {"a cell that cannot wrap, squeezed",
         [](QWidget& w) {
             auto* t = new QTableWidget(1, 1, &w);
             t->setItem(0, 0, new QTableWidgetItem(QStringLiteral("abbreviations")));
             t->setGeometry(0, 0, 300, 200);
             // "abbreviations" is a single word, so it cannot wrap to fit 30 pixels.
             t->setColumnWidth(0, 30);
         },
         "column 0 is"},
        {"a row too short for its text",
         [](QWidget& w) {
             auto* t = new QTableWidget(1, 1, &w);
             auto* item = new QTableWidgetItem(QStringLiteral("K"));
             QFont large = t->font();
             // An 80-pixel font does not fit the table's default row height.
             large.setPixelSize(80);
             item->setFont(large);
             t->setItem(0, 0, item);
             t->setGeometry(0, 0, 300, 200);
         },
         "row 0 is"},
        {"a list narrower than an entry",
         [](QWidget& w) {
             auto* l = new QListWidget(&w);
             l->addItem(QStringLiteral("Keyboard Copy window: scoring a copy"));
             l->setGeometry(0, 0, 80, 150);
         },
         "QListWidget: shows its entries in"},
        {"menus behind the menu bar's extension",
         [](QWidget& w) {
             auto* bar = new QMenuBar(&w);
             for (const char* m : {"&File", "&Edit", "&Translate", "&Options", "&Train", "&Help"})
                 bar->addMenu(QString::fromLatin1(m));
             // Six menus do not fit in 120 pixels, so some go behind the extension button.
             bar->setGeometry(0, 0, 120, 24);
         },
         "QMenuBar: menus are hidden behind the extension button"},
        {"a wrapped label as tall as its lines",
         [](QWidget& w) {
             // The layout gives the wrapped label the height of its lines, so it must not be
             // reported.
             auto* layout = new QVBoxLayout(&w);
             auto* l = new QLabel(QStringLiteral("No copy has been scored yet. Check Options > Keyboard Copy, "
                                                 "start Translate > Text and type what you hear."),
                                  &w);
             l->setWordWrap(true);
             layout->addWidget(l);
         },
         ""},
        {"centred labels whose boxes overlap but not their letters",
         [](QWidget& w) {
             // Both boxes are 300 wide and sizeHint + 16 tall, with the second starting 20 below
             // the first, so the boxes overlap while the centred letters do not.
             for (const auto& [text, y] : {std::pair{"Zarelo", 10}, std::pair{"Morse Code Trainer", 10 + 20}}) {
                 auto* l = new QLabel(QString::fromLatin1(text), &w);
                 l->setAlignment(Qt::AlignCenter);
                 l->setGeometry(0, y, 300, l->sizeHint().height() + 16);
             }
         },
         ""},
        {"a scroll area's content beyond its view",
         [](QWidget& w) {
             // The label sits at y = 570 in content 600 tall shown through a 100-pixel view: out
             // of sight but reachable by scrolling, so not cut.
             auto* area = new QScrollArea(&w);
             area->setGeometry(0, 0, 300, 100);
             auto* content = new QWidget;
             content->resize(280, 600);
             auto* l = new QLabel(QStringLiteral("At the foot"), content);
             l->setGeometry(10, 570, l->sizeHint().width(), l->sizeHint().height());
             area->setWidget(content);
         },
         ""},
        {"an arrow button smaller than a captioned one",
         [](QWidget& w) {
             // An arrow button has no caption, so its 16 x 11 size is not cut text.
             auto* up = new QToolButton(&w);
             up->setArrowType(Qt::UpArrow);
             up->setGeometry(10, 10, 16, 11);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 200);
        c.build(window);
        window.show();
        // Layouts and geometry take effect only once events are processed, so the check runs after
        // this.
        QApplication::processEvents();
        const std::string found = joined(ClippedText(window));
        // An empty expectation demands no findings at all; otherwise only the fragment must appear
        // somewhere.
        if (std::string(c.found).empty())
            EXPECT_EQ(found, "");
        else
            EXPECT_NE(found.find(c.found), std::string::npos) << found;
    }
}

}  // namespace
}  // namespace tavo::test
