#include "mainwindow/TitleForm.h"

#include "mainwindow/BevelPanel.h"
#include "mainwindow/SplashTexts.h"
#include "platform/desktop/PixelFont.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>

namespace tavo::mainwindow {
namespace {

using platform::pixelFont;

constexpr int kSmallestPixels = 8;  // [px] a text is never set smaller than this to fit

// A label centred across `width` at `y`, `height` high.
QLabel* centredLabel(QWidget* parent, const char* text, const QFont& font, const QColor& color, int x, int y, int width,
                     int height)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setFont(font);
    // The font the desktop substitutes may be wider than the one the splash was drawn with (DejaVu Serif where
    // there is no metric match for Times New Roman): the text is set smaller until it fits its place.
    QFont smaller = font;
    while (smaller.pixelSize() > kSmallestPixels &&
           (l->sizeHint().width() > width || l->sizeHint().height() > height)) {
        smaller.setPixelSize(smaller.pixelSize() - 1);
        l->setFont(smaller);
    }
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    l->setGeometry(x, y, width, height);
    return l;
}

}  // namespace

TTitleForm::TTitleForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(kClientWidth, kClientHeight);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    const QColor silver(192, 192, 192);
    Panel1 = new BevelPanel(
        this, BevelPanel::Style{silver, BevelPanel::Bevel::Raised, BevelPanel::Bevel::Raised, 4, 0, false});
    Panel1->setGeometry(1, 1, 355, 266);
    Panel2 = new BevelPanel(
        Panel1, BevelPanel::Style{silver, BevelPanel::Bevel::Lowered, BevelPanel::Bevel::Raised, 1, 0, false});
    Panel2->setGeometry(17, 17, 321, 231);
    Panel2->setFocusPolicy(Qt::StrongFocus);

    const QFont name = pixelFont("Times New Roman", 29, true);
    Label6 = centredLabel(Panel2, kFullNameFirst, name, Qt::red, 59, 20, 203, 37);
    Label7 = centredLabel(Panel2, kFullNameSecond, name, Qt::red, 7, 52, 307, 41);
    Label1 = centredLabel(Panel2, kVersion, pixelFont("MS Sans Serif", 13, true), Qt::black, 7, 97, 307, 16);
    int y = 140;
    for (const char* line : kMakerLines) {
        centredLabel(Panel2, line, pixelFont("MS Sans Serif", 12, false), Qt::black, 7, y, 307, 16);
        y += 20;
    }

    HiTime1 = new QTimer(this);
    connect(HiTime1, &QTimer::timeout, this, &TTitleForm::HiTime1Timer);
    // A click on the panels or on any label closes the splash.
    Panel1->installEventFilter(this);
    Panel2->installEventFilter(this);
    for (QLabel* l : Panel2->findChildren<QLabel*>())
        l->installEventFilter(this);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate();
}

void TTitleForm::FormCreate()
{
    HiTime1->setInterval(kShowMs);
    HiTime1->start();
}

void TTitleForm::HiTime1Timer()
{
    close();
    HiTime1->stop();
}

void TTitleForm::ClickAnywhere() { close(); }

bool TTitleForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        ClickAnywhere();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TTitleForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Panel2->setFocus();
}

}  // namespace tavo::mainwindow
