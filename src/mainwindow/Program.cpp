#include "mainwindow/Program.h"

#include "conditions/BandConditionsForm.h"
#include "conditions/LiveConditions.h"
#include "course/Course.h"
#include "course/CourseCommands.h"
#include "course/DrillWords.h"
#include "course/CharacterDrillForm.h"
#include "course/SpeedDrillForm.h"
#include "course/SpeedDrillHistory.h"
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
#include "platform/desktop/HelpEngine.h"
#include "platform/desktop/MessageBoxes.h"
#include "platform/desktop/Printer.h"
#include "platform/desktop/Services.h"
#include "platform/files/UserSettings.h"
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
#include "sessions/RecordsFile.h"
#include "sessions/TextRun.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tavo::mainwindow {
namespace {

const QString kScreenReaderSpeechKey = QStringLiteral("Accessibility/ScreenReaderSpeech");
const char* const kSpeechNotSaved =
    "Could not save Screen Reader Speech in your configuration file; it holds until the program ends.";

}  // namespace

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
    // The band conditions kept in the user's configuration, in force before anything sounds.
    bandConditions_->Load();
    // The options file of the current directory, before the command line, which may then override its code
    // speed, tone and no-pause setting.
    options_->ReadStartupOptions();
    // A file of the user's own configuration that cannot be used is left alone, as its box says.
    if (const std::string problem = platform::TakeUserSettingsProblem(); !problem.empty())
        services_.boxes.error(problem);
    // The command line; an invalid one ends the program after its box. What it sets is no change of the
    // user's: closing does not offer to save it.
    const auto outcome = commandLine_->ApplyCommandLine(parameters);
    options_->TakeOptionsSnapshot();
    if (outcome == documents::CommandLine::Outcome::EndProgram) {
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
    // Live sounding goes through the committed conditions; the preview sounds its call through the edited ones,
    // then hands the committed ones back.
    liveConditions_ = std::make_unique<conditions::LiveConditions>(*engine_, services_.tone, course::StationWords);
    bandConditions_ = std::make_unique<conditions::BandConditionsCommand>(
        services_.boxes, services_.help,
        conditions::BandConditionsHooks{
            [this](const conditions::BandConditions& edited) {
                liveConditions_->apply(edited);
                conditions::SoundPreviewText(*engine_);
                liveConditions_->apply(liveBand_);
            },
            [this](const conditions::BandConditions& committed) {
                liveBand_ = committed;
                liveConditions_->apply(committed);
            },
            [] { return platform::OpenUserSettings(); },
            // The engine's stopwatch runs while any of its waits is in progress, which is when something sounds.
            [this] { return engine_->StopWatch1().GetRunning(); }},
        mainForm_.get());
    edit_ = std::make_unique<EditCommands>(*mainForm_, records_.buffer, records_.run, *engine_, services_, dialogs_);
    windowOptions_ = std::make_unique<WindowOptions>(*mainForm_, *kbForm_, *edit_);
    options_ = std::make_unique<documents::OptionsCommands>(
        *document_,
        documents::OptionsTargets{records_.timing, records_.selection, records_.run, *windowOptions_,
                                  *selectionDialogs_, *mainForm_},
        services_.boxes);
    mainForm_->setStatusCheck([this] { records::ApplyCheckOnStatusOfMenus(records_.selection, *mainForm_); });
    // Closing by the frame offers to save changed options as Exit does; the tone is silenced while it asks.
    mainForm_->setCloseQuery([this] {
        if (!options_->OptionsChanged())
            return true;
        engine_->ToneOff();
        return options_->SaveOptionsIfWanted();
    });

    copyHistory_ = std::make_unique<sessions::CopyHistory>(sessions::DefaultCopyHistoryPath(),
                                                           [] { return QDateTime::currentDateTime(); });
    copyScoring_ = std::make_unique<sessions::CopyScoring>(*textRun_, *kbForm_, *copyHistory_, services_.boxes,
                                                           services_.help, [] { return QDateTime::currentDateTime(); });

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
    createCourse();
    // The echo drill's prompts: the characters of the lessons reached (prosigns and the paragraph sign, which
    // the course keeps as control codes, have no single key to echo) and the drill word list.
    sending::EchoSources echo{[this] {
                                  std::string learned = courseCommands_->learnedCharacters();
                                  std::erase_if(learned, [](char c) { return static_cast<unsigned char>(c) < 32; });
                                  return learned;
                              },
                              // Read once, at the first prompt that asks for a word.
                              [words = std::optional<std::vector<std::string>>()]() mutable {
                                  if (!words)
                                      words = course::DrillWords(course::kWordsFile).words;
                                  return *words;
                              }};
    sending_ =
        std::make_unique<sending::SendingWindows>(services_, records_.timing.Live, *engine_, *sender_, records_.run,
                                                  std::move(echo), platform::OpenUserSettings, mainForm_.get());
    connectCommands();
    setScreenReaderSpeech(platform::OpenUserSettings()->value(kScreenReaderSpeechKey, false).toBool());
    connectButtons();
}

void Program::createCourse()
{
    course_ = std::make_unique<course::Course>(course::DefaultCourseProgressPath(),
                                               [] { return QDateTime::currentDateTime(); });
    course::CourseServices course{
        records_.timing,
        records_.selection,
        *engine_,
        *sender_,
        *copyHistory_,
        *textRun_,
        services_.boxes,
        services_.help,
        mainForm_.get(),
        selection::CurrentTimeOfDay,
        // The lesson's text takes the memo's place as a page of File > New does, hidden behind the blank panel.
        [this](const QStringList& lines, const std::string& title) {
            if (!document_->SaveTextIfWanted())
                return false;
            document_->NameNewText();
            mainForm_->setBlankPanelVisible(true);
            mainForm_->clearMemo();
            mainForm_->setTitlePanel(title);
            for (const QString& line : lines)
                mainForm_->addMemoText(line);
            mainForm_->setMemoModified(false);
            document_->ShowFileNameInCaption();
            return true;
        },
        // Copied in the Keyboard Copy window: the option is turned on for the lesson when it is off.
        [this] {
            MainMenus& m = mainForm_->menus();
            if (!records_.run.KeyboardCopyOn)
                sessions::KeyboardCopy1Click(*m.item("KeyboardCopy1"), *m.twin("KeyboardCopy1"), records_.run);
            Text1Click();
        },
        [this](const std::string& current, const std::string& problem) {
            return course::AskCourseOrder(mainForm_.get(), current, problem);
        },
    };
    courseCommands_ = std::make_unique<course::CourseCommands>(std::move(course), *course_);
    copyScoring_->setScoredHook([this](const sessions::CopyScore& score) { courseCommands_->Scored(score); });
}

void Program::setScreenReaderSpeech(bool on)
{
    mainForm_->menus().setCheckedBoth("ScreenReaderSpeech1", on);
    mainForm_->setSpeakEcho(on);
    copyScoring_->setAnnounceScores(on);
}

void Program::ScreenReaderSpeech1Click()
{
    const bool on = !mainForm_->speakEcho();
    setScreenReaderSpeech(on);
    const std::unique_ptr<QSettings> settings = platform::OpenUserSettings();
    settings->setValue(kScreenReaderSpeechKey, on);
    settings->sync();
    if (settings->status() != QSettings::NoError)
        services_.boxes.error(kSpeechNotSaved);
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
    m.onChosen("ScreenReaderSpeech1", [this] { ScreenReaderSpeech1Click(); });
    m.onChosen("Codeattributes1", [this] { codeAttributes_->Codeattributes1Click(); });
    m.onChosen("BandConditions1", [this] { bandConditions_->BandConditions1Click(); });
    m.onChosen("Course1", [this] { courseCommands_->Course1Click(); });
    m.onChosen("Progress1", [this] { courseCommands_->Progress1Click(); });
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
    m.onChosen("CharDrill1", [this] { CharDrill1Click(); });
    m.onChosen("SpeedDrill1", [this] { SpeedDrill1Click(); });
}

void Program::CharDrill1Click()
{
    if (charDrillForm_ == nullptr) {
        course::CharacterDrillForm::Sources sources;
        // Read from the course's file when the drill first asks, though neither Course nor Progress was opened.
        sources.learnedCharacters = [this] { return courseCommands_->learnedCharacters(); };
        sources.openSettings = [] { return platform::OpenUserSettings(); };
        sources.recordsPath = sessions::RecordsPath(QString::fromLatin1(course::kCharacterDrillFile));
        sources.now = [] { return QDateTime::currentDateTime(); };
        charDrillForm_ = new course::CharacterDrillForm(services_, *engine_, records_.selection, std::move(sources),
                                                        std::random_device{}(), mainForm_.get());
    }
    charDrillForm_->open();
}

void Program::SpeedDrill1Click()
{
    if (speedDrillForm_ == nullptr) {
        speedDrillHistory_ = std::make_unique<course::SpeedDrillHistory>(course::DefaultSpeedDrillPath(),
                                                                         [] { return QDateTime::currentDateTime(); });
        course::TSpeedDrillForm::Sources sources;
        sources.settings = [] { return platform::OpenUserSettings(); };
        sources.seed = [] { return QRandomGenerator::global()->generate(); };
        sources.now = [] { return QDateTime::currentDateTime(); };
        speedDrillForm_ = new course::TSpeedDrillForm(services_, *engine_, records_.timing, *speedDrillHistory_,
                                                      std::move(sources), mainForm_.get());
    }
    speedDrillForm_->Open();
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
    if (speedDrillForm_ != nullptr)
        speedDrillForm_->StopClick();
    for (QWidget* window : std::initializer_list<QWidget*>{kbForm_, barredForm_, customForm_, speedDrillForm_}) {
        if (window != nullptr)
            window->hide();
    }
    QCoreApplication::quit();
}

}  // namespace tavo::mainwindow
