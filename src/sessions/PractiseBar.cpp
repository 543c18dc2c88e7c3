/*
 * Builds the row at the foot of a scoring window and routes its buttons. Practise calls practise_
 * with the spin box's count, the own button calls own_, Close closes the top-level window and Help
 * shows the given topic. The callbacks are set after construction: until setPractise receives a
 * callable, Practise and the count stay disabled, and an unset own_ makes the own button do
 * nothing.
 */
#include "sessions/PractiseBar.h"

#include "platform/desktop/HelpEngine.h"
#include "records/SelectionControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

namespace tavo::sessions {

PractiseBar::PractiseBar(const QString& ownCaption, platform::HelpEngine& help, int helpTopic, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("&Weak characters:"), this);
    CountSpin = new QSpinBox(this);
    // The count runs from 1 to the number of custom selection boxes, so no more characters can be
    // asked for than there are boxes to tick.
    CountSpin->setRange(1, records::SelectionBoxes::kCustomBoxCount);
    CountSpin->setValue(kDefaultCount);
    CountSpin->setToolTip(tr("How many of the weakest characters to practise"));
    // The label's "&W" mnemonic moves focus to the spin box.
    label->setBuddy(CountSpin);
    PractiseBtn = new QPushButton(tr("&Practise Weak Characters"), this);
    OwnBtn = new QPushButton(ownCaption, this);
    CloseBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), tr("&Close"), this);
    HelpBtn = new QPushButton(style()->standardIcon(QStyle::SP_DialogHelpButton), tr("&Help"), this);
    layout->addWidget(label);
    layout->addWidget(CountSpin);
    layout->addWidget(PractiseBtn);
    layout->addStretch(1);
    layout->addWidget(OwnBtn);
    layout->addWidget(CloseBtn);
    layout->addWidget(HelpBtn);
    // Starts with no practise action, so the button is disabled and shows its hint.
    setPractise({});

    connect(PractiseBtn, &QPushButton::clicked, this, [this] {
        if (practise_)
            practise_(CountSpin->value());
    });
    connect(OwnBtn, &QPushButton::clicked, this, [this] {
        if (own_)
            own_();
    });
    connect(CloseBtn, &QPushButton::clicked, this, [this] { window()->close(); });
    // help is captured by reference, so the HelpEngine must outlive this bar.
    connect(HelpBtn, &QPushButton::clicked, this, [&help, helpTopic] { help.showTopic(helpTopic); });
}

void PractiseBar::setPractise(std::function<void(int)> practise)
{
    practise_ = std::move(practise);
    // An empty std::function converts to false.
    const bool available = static_cast<bool>(practise_);
    PractiseBtn->setEnabled(available);
    CountSpin->setEnabled(available);
    PractiseBtn->setToolTip(available ? tr("Tick the weakest characters of your latest scored copies in the "
                                           "Custom Selection dialog, for File > New to practise them")
                                      : tr("Needs the Custom Selection dialog"));
}

}  // namespace tavo::sessions
