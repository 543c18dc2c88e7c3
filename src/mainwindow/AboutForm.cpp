#include "mainwindow/AboutForm.h"

#include "mainwindow/BevelPanel.h"
#include "mainwindow/Pictures.h"
#include "mainwindow/SplashTexts.h"
#include "platform/desktop/PixelFont.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace tavo::mainwindow {
namespace {

QLabel* label(QWidget* parent, const char* text, const QFont& font, const QColor& color)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->adjustSize();
    return l;
}

// [px] kept free inside the panel's right edge: its bevels and a gap.
constexpr int kRightMargin = 6;

// Puts a label at (x, y), moved left as far as it must so that it ends inside the panel: the texts are drawn in
// the fonts the desktop substitutes, which may be wider than the ones the layout was drawn for.
void placeInside(QLabel* label, int x, int y)
{
    const int right = label->parentWidget()->width() - kRightMargin;
    label->move(std::min(x, right - label->width()), y);
}

using platform::pixelFont;

}  // namespace

TAboutForm::TAboutForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("About TAVO"));
    setFixedSize(kClientWidth, kClientHeight);
    QPalette silver = palette();
    silver.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(silver);
    setAutoFillBackground(true);

    Panel2 = new BevelPanel(this, BevelPanel::Style{QColor(192, 192, 192), BevelPanel::Bevel::Lowered,
                                                    BevelPanel::Bevel::Raised, 1, 0, false});
    Panel2->setGeometry(2, 4, 265, 139);

    Image1 = new QLabel(Panel2);
    Image1->setGeometry(8, 8, 34, 34);
    Image1->setScaledContents(true);
    Image1->setPixmap(pictures::programPicture(34, 34));

    const QFont name = pixelFont("Times New Roman", 15, true);
    Label7 = label(Panel2, kFullNameFirst, name, Qt::red);
    placeInside(Label7, 173, 6);
    Label13 = label(Panel2, kFullNameSecond, name, Qt::red);
    placeInside(Label13, 104, 20);
    Label8 = label(Panel2, kVersion, pixelFont("MS Sans Serif", 12, true), Qt::black);
    placeInside(Label8, 185, 39);

    auto* bevel1 = new QFrame(Panel2);
    bevel1->setFrameShape(QFrame::HLine);
    bevel1->setFrameShadow(QFrame::Sunken);
    bevel1->setGeometry(6, 75, 252, 2);

    int y = 80;
    for (const char* line : kMakerLines) {
        QLabel* l = label(Panel2, line, pixelFont("MS Sans Serif", 11, false), Qt::black);
        l->move(8, y);
        y += 13;
    }
    BitBtn1 = new QPushButton(pictures::okGlyph(), QStringLiteral("&OK"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setFont(pixelFont("MS Sans Serif", 12, true));
    BitBtn1->setGeometry(182, 108, 77, 27);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutForm::OKButtonClick);
}

void TAboutForm::OKButtonClick() { done(QDialog::Accepted); }

}  // namespace tavo::mainwindow
