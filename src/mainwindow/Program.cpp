#include "mainwindow/Program.h"

#include "documents/CommandLine.h"
#include "documents/OptionsCommands.h"
#include "documents/Printing.h"
#include "documents/TextDocument.h"
#include "engine/CharacterSender.h"
#include "engine/CodeAttrForm.h"
#include "engine/CodeEngine.h"
#include "mainwindow/EditCommands.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/Shutdown.h"
#include "mainwindow/WindowOptions.h"
#include "platform/HelpEngine.h"
#include "platform/Printer.h"
#include "platform/Services.h"
#include "platform/UserSettings.h"
#include "selection/BarChrFrm.h"
#include "selection/CodeGenerationMenu.h"
#include "selection/CustomSelectForm.h"
#include "selection/NewText.h"
#include "selection/SelectionDialogs.h"
#include "sending/SendingWindows.h"
#include "sessions/CopyHistory.h"
#include "sessions/CopyScoring.h"
#include "sessions/KBForm.h"
#include "sessions/KBFormDialogs.h"
#include "sessions/KeyboardTranslation.h"
#include "sessions/TextRun.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QMenu>
#include <QPushButton>

namespace tavo::mainwindow {

Program::Program(platform::Services& services, Shutdown& shutdown, DisplayDialogs& dialogs, Hooks hooks)
    : services_(services), shutdown_(shutdown), dialogs_(dialogs), hooks_(std::move(hooks))
{
    engine_ =
        std::make_unique<engine::CodeEngine>(services_.clock, services_.pump, services_.tone, records_.timing.Live);
    sender_ = std::make_unique<engine::CharacterSender>(*engine_, records_.run, records_.selection);
}

Program::~Program() = default;

sessions::TKBForm* Program::keyboardCopyWindow() const { return kbForm_; }

records::SelectionBoxes& Program::selectionBoxes() { return *selectionDialogs_; }

int Program::run(const std::vector<std::string>& parameters)
{
    // The modules' start-up values: the timing record, the selection with Cancelled cleared, an empty
    // text buffer, the text named "UNTITLED" (the document's own start-up value) and no Keyboard Copy file.
    records_.timing = records::TimingState{};
    records::ResetCharacterSelection(records_.selection);
    records_.run.Cancelled = false;
    records_.buffer = records::TextBuffer{};
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
    hooks_.setHelpFile(kHelpFile);
    // The splash only when the command line is empty.
    if (parameters.empty())
        hooks_.showSplash();
    // The main window, shown at once, and the windows that live as long as it.
    createWindows();
    // The options file of the current directory, before the command line, which may then override its code
    // speed, tone and no-pause setting.
    options_->ReadStartupOptions();
    // The command line; an invalid one ends the program after its box.
    if (commandLine_->ApplyCommandLine(parameters) == documents::CommandLine::Outcome::EndProgram) {
        mainForm_->closeMainWindow();
        return 0;
    }
    // A file named on the command line is sounded before the message loop starts; the waits keep the
    // window alive meanwhile.
    if (commandLine_->AutoTranslate && !closing_)
        Text1Click();
    if (closing_)
        return 0;
    return hooks_.messageLoop();
}

void Program::createWindows()
{
    mainForm_ = std::make_unique<TMainForm>(records_.run, services_.help);
    mainForm_->setCloseHandler([this] { onMainWindowClosing(); });
    mainForm_->show();

    // Then, in this order, the Barred Characters dialog, the Keyboard Copy window and the Custom Selection
    // dialog.
    barredForm_ = new selection::TBarChrFrm(records_.selection, *engine_, services_.boxes, services_.help, *mainForm_,
                                            mainForm_.get());
    copyFonts_ = std::make_unique<sessions::QtFontChooser>(mainForm_->font(), nullptr);
    copyColors_ = std::make_unique<sessions::QtColorChooser>(nullptr);
    kbForm_ = new sessions::TKBForm(services_, *engine_, *copyFonts_, *copyColors_, mainForm_.get());
    mainForm_->setKeyboardCopyWindow(kbForm_);
    customForm_ = new selection::TCustomSelectForm(records_.selection, *engine_, services_.boxes, services_.help,
                                                   *mainForm_, mainForm_.get());
    selectionDialogs_ = std::make_unique<selection::SelectionDialogs>(*customForm_, *barredForm_);

    document_ =
        std::make_unique<documents::TextDocument>(*mainForm_, records_.buffer, services_.boxes, services_.files);
    commandLine_ =
        std::make_unique<documents::CommandLine>(records_.timing, records_.selection, *document_, services_.boxes);
    textRun_ = std::make_unique<sessions::TextRun>(*mainForm_, *engine_, *sender_, records_.run, records_.selection,
                                                   records_.buffer, services_.pump);
    keyboard_ = std::make_unique<sessions::KeyboardTranslation>(*mainForm_, *mainForm_, records_.run,
                                                                records_.selection, *sender_, services_.boxes);
    textRun_->setKeyboardRestore([this] { return keyboard_->CancelRestore(); });
    codeGeneration_ =
        std::make_unique<selection::CodeGenerationMenu>(records_.selection, services_, *mainForm_, mainForm_.get());
    codeGeneration_->setCustomSelectionOpener([this] { customForm_->Open(); });
    codeGeneration_->setBarredCharactersOpener([this] { barredForm_->Open(); });
    newText_ = std::make_unique<selection::NewTextCommand>(records_.selection, *document_, *mainForm_, *mainForm_,
                                                           records_.buffer, services_.boxes);
    codeAttributes_ = std::make_unique<engine::CodeAttributesCommand>(records_.timing, records_.run, *engine_,
                                                                      services_, mainForm_.get());
    edit_ = std::make_unique<EditCommands>(*mainForm_, records_.buffer, records_.run, *engine_, services_, dialogs_);
    windowOptions_ = std::make_unique<WindowOptions>(*mainForm_, *kbForm_, *edit_);
    options_ = std::make_unique<documents::OptionsCommands>(
        *document_,
        documents::OptionsTargets{records_.timing, records_.selection, records_.run, *windowOptions_,
                                  *selectionDialogs_, *mainForm_},
        services_.boxes);
    mainForm_->setStatusCheck([this] { records::ApplyCheckOnStatusOfMenus(records_.selection, *mainForm_); });

    copyHistory_ = std::make_unique<sessions::CopyHistory>(sessions::DefaultCopyHistoryPath(),
                                                           [] { return QDateTime::currentDateTime(); });
    copyScoring_ = std::make_unique<sessions::CopyScoring>(
        *textRun_, *kbForm_, *copyHistory_, services_.boxes, services_.help,
        [] { return QDateTime::currentDateTime(); }, mainForm_.get());

    kbForm_->setHooks({
        [this] { textRun_->StartBitBtnClick(sessions::RunView::Window::KeyboardCopy); },
        [this] { textRun_->PauseBitBtnClick(sessions::RunView::Window::KeyboardCopy); },
        [this] {
            if (mainForm_->memoShown())
                mainForm_->focusMemo();
        },
    });
    copyScoring_->setCustomSelection(
        [this](const std::vector<std::uint8_t>& codes) { customForm_->ProposeBoxes(codes); });
    kbForm_->setScoringHooks([this] { copyScoring_->ScoreCopyClick(); }, [this] { copyScoring_->CopyHistoryClick(); });
    // The echo drill's prompts: the course's learned characters and the drill word list, wired where those
    // parts are built (course::Course::learnedCharacters, course::DrillWords).
    sending_ =
        std::make_unique<sending::SendingWindows>(services_, records_.timing.Live, *engine_, *sender_,
                                                  sending::EchoSources{}, platform::OpenUserSettings, mainForm_.get());
    connectCommands();
    connectButtons();
}

void Program::connectCommands()
{
    MainMenus& m = mainForm_->menus();
    m.onChosen("New1", [this] { newText_->New1Click(); });
    m.onChosen("Open1", [this] { document_->Open1Click(); });
    m.onChosen("Save1", [this] { document_->Save1Click(); });
    m.onChosen("SaveAs1", [this] { document_->SaveAs1Click(); });
    m.onChosen("Exit1", [this] { document_->Exit1Click(); });
    m.onChosen("Print1", [this] { Print1Click(); });
    m.onChosen("PrintSetup1", [this] { services_.printer.setup(); });
    m.onChosen("OSShell1", [this] { edit_->OSShell1Click(); });

    m.onChosen("Text1", [this] { Text1Click(); });
    m.onChosen("Keyboard1", [this] {
        keyboard_->Keyboard1Click();
        showTranslateMarks();
    });
    QObject::connect(m.menu("Translate1"), &QMenu::aboutToShow, mainForm_.get(), [this] { showTranslateMarks(); });
    mainForm_->Memo1->setKeyPressHandler([this](char key) { keyboard_->Memo1KeyPress(key); });
    QObject::connect(mainForm_->Memo1, &QPlainTextEdit::textChanged, mainForm_.get(),
                     [this] { document_->Memo1Change(); });

    QObject::connect(m.menu("Edit1"), &QMenu::aboutToShow, mainForm_.get(), [this] { edit_->Edit1Click(); });
    m.onChosen("Edit3", [this] { edit_->Edit1Click(); });
    QObject::connect(m.PopupMenu1(), &QMenu::aboutToShow, mainForm_.get(), [this] { edit_->PopupMenu1Popup(); });
    m.onChosen("Undo1", [this] { edit_->Undo1Click(); });
    m.onChosen("Cut1", [this] { edit_->Cut1Click(); });
    m.onChosen("Copy1", [this] { edit_->Copy1Click(); });
    m.onChosen("Paste1", [this] { edit_->Paste1Click(); });
    m.onChosen("Delete1", [this] { edit_->Delete1Click(); });
    m.onChosen("SelectAll1", [this] { edit_->SelectAll1Click(); });
    m.onChosen("Fonts1", [this] { edit_->Fonts1Click(); });
    m.onChosen("Color1", [this] { edit_->Color1Click(); });
    m.onChosen("Scrollbars1", [this] { edit_->Scrollbars1Click(); });
    m.onChosen("WordWrap1", [this] { edit_->WordWrap1Click(); });
    m.onChosen("MainMenuoff1", [this] { edit_->MainMenuoff1Click(); });
    QObject::connect(mainForm_->Memo1, &platform::MemoEdit::entered, mainForm_.get(), [this] { edit_->Memo1Enter(); });

    m.onChosen("KeyboardCopy1", [this, &m] {
        sessions::KeyboardCopy1Click(*m.item("KeyboardCopy1"), *m.twin("KeyboardCopy1"), records_.run);
    });
    m.onChosen("Codeattributes1", [this] { codeAttributes_->Codeattributes1Click(); });
    m.onChosen("StandardGroupSelection1", [this] { codeGeneration_->StandardGroupSelection1Click(); });
    m.onChosen("StandardCustomSelection1", [this] { codeGeneration_->StandardCustomSelection1Click(); });
    m.onChosen("BarredCharactersUppercase1", [this] { codeGeneration_->BarredCharactersUppercase1Click(); });
    m.onChosen("SendPractice1", [this] { sending_->SendPractice1Click(); });
    m.onChosen("EchoDrill1", [this] { sending_->EchoDrill1Click(); });
    m.onChosen("LoadOptions1", [this] { options_->LoadOptions1Click(); });
    m.onChosen("SaveOptions1", [this] { options_->SaveOptions1Click(); });

    m.onChosen("Contents1", [this] {
        hooks_.setHelpFile(kHelpFile);
        services_.help.showTopic(1);
    });
    m.onChosen("About1", [this] { mainForm_->About1Click(); });
}

void Program::connectButtons()
{
    TMainForm& f = *mainForm_;
    using Window = sessions::RunView::Window;
    QObject::connect(f.StartBitBtn, &QPushButton::clicked, &f, [this] { textRun_->StartBitBtnClick(Window::Main); });
    QObject::connect(f.PauseBitBtn, &QPushButton::clicked, &f, [this] { textRun_->PauseBitBtnClick(Window::Main); });
    QObject::connect(f.CancelBitBtn, &QPushButton::clicked, &f, [this] { textRun_->CancelBitBtnClick(); });
    QObject::connect(f.MouseBitBtn, &QPushButton::clicked, &f, [this] { edit_->MouseBitBtnClick(); });
}

void Program::Print1Click()
{
    // The copies as the print dialog was last left.
    documents::PrintMemo(mainForm_->Memo1->shownLines(), mainForm_->Memo1->font(), 0, services_.printer,
                         services_.boxes);
}

void Program::Text1Click()
{
    textRun_->Text1Click();
    showTranslateMarks();
    if (!closing_)
        copyScoring_->RunEnded();
}

void Program::showTranslateMarks()
{
    // Only the menu bar's items show which translation ran last.
    MainMenus& m = mainForm_->menus();
    m.item("Text1")->setChecked(records_.run.TextMode);
    m.item("Keyboard1")->setChecked(records_.run.KeyboardMode);
}

void Program::onMainWindowClosing()
{
    // Silence at once, let whatever runs on the stack unwind at once (Shutdown.h), and end the program once
    // it has: the message loop ends, or start-up does not enter it.
    closing_ = true;
    shutdown_.shut();
    records_.run.Cancelled = true;
    records_.run.Paused = false;
    for (QWidget* window : std::initializer_list<QWidget*>{kbForm_, barredForm_, customForm_}) {
        if (window != nullptr)
            window->hide();
    }
    QCoreApplication::quit();
}

}  // namespace tavo::mainwindow
