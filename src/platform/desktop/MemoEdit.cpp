#include "platform/desktop/MemoEdit.h"

#include "platform/desktop/Accessibility.h"
#include "platform/files/Cp1252.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace tavo::platform {
namespace {

constexpr char16_t kParagraphCode = 0x14;

// Line breaks as the program writes them (CR LF, or a lone CR or LF) to the control's own, and the
// characters shown.
QString forControl(const QString& text)
{
    QString s = MemoEdit::toDisplay(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

// The first `count` characters (code points, a surrogate pair is one) of `text`.
QString leftCharacters(const QString& text, int count)
{
    qsizetype units = 0;
    for (int n = 0; n < count && units < text.size(); ++n)
        units += (text[units].isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return text.left(units);
}

// Edits made by the program are not the user's: the modified mark stays as it was and Undo cannot reach
// them (the undo history ends there).
class ProgrammaticEdit {
public:
    explicit ProgrammaticEdit(MemoEdit& memo) : memo_(memo), modified_(memo.modified())
    {
        memo_.document()->setUndoRedoEnabled(false);
    }
    ~ProgrammaticEdit()
    {
        memo_.document()->setUndoRedoEnabled(true);
        memo_.setModified(modified_);
    }
    ProgrammaticEdit(const ProgrammaticEdit&) = delete;
    ProgrammaticEdit& operator=(const ProgrammaticEdit&) = delete;

private:
    MemoEdit& memo_;
    bool modified_;
};

}  // namespace

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    // Long words break anywhere, as in the classic edit control, so a wrapped line never runs off the edge.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setScrollBars(ScrollBars::None);
    // A screen reader names a scroll bar by what it scrolls.
    NameScrollBars(*this, QStringLiteral("Text"));
}

QString MemoEdit::toDisplay(const QString& text)
{
    QString s = text;
    s.replace(QChar(kParagraphCode), QChar(kParagraphGlyph));
    return s;
}

QString MemoEdit::fromDisplay(const QString& shown)
{
    QString s = shown;
    s.replace(QChar(kParagraphGlyph), QChar(kParagraphCode));
    return s;
}

void MemoEdit::layOutAtCurrentWidth() const
{
    // A control that is not shown gets no resize events, so its text would stay wrapped at a stale width (or
    // not at all). Deliver one whenever what decides the width has changed since the last.
    if (!isVisible()) {
        const HiddenGeometry now{size(), horizontalScrollBarPolicy(), verticalScrollBarPolicy(), lineWrapMode()};
        if (now != hiddenGeometry_) {
            // The frame's resize places the viewport; the viewport's resize re-wraps the text (an unknown old
            // size makes sure it does).
            QResizeEvent frameResize(size(), QSize());
            QCoreApplication::sendEvent(const_cast<MemoEdit*>(this), &frameResize);
            QResizeEvent viewportResize(viewport()->size(), QSize());
            QCoreApplication::sendEvent(viewport(), &viewportResize);
            hiddenGeometry_ = now;
        }
    }
    auto* layout = document()->documentLayout();
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next())
        layout->blockBoundingRect(b);  // lays the block out if it is not
}

std::vector<MemoEdit::DisplayLine> MemoEdit::displayLines() const
{
    layOutAtCurrentWidth();
    std::vector<DisplayLine> out;
    const bool wrapped = wordWrap();
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) {
        const QTextLayout* layout = b.layout();
        if (!wrapped || layout == nullptr || layout->lineCount() <= 1) {
            out.push_back({b, 0, static_cast<int>(b.text().size())});
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine l = layout->lineAt(i);
            out.push_back({b, l.textStart(), l.textLength()});
        }
    }
    return out;
}

int MemoEdit::countOf(const std::vector<DisplayLine>& all)
{
    int n = static_cast<int>(all.size());
    if (n > 0 && all.back().length == 0)
        --n;
    return n;
}

QString MemoEdit::textOf(const DisplayLine& line, int maxLength)
{
    return fromDisplay(leftCharacters(line.block.text().mid(line.start, line.length), maxLength));
}

int MemoEdit::lineCount() const { return countOf(displayLines()); }

bool MemoEdit::lineContinues(int index) const
{
    const auto all = displayLines();
    if (index < 0 || index + 1 >= static_cast<int>(all.size()))
        return false;
    return all[static_cast<std::size_t>(index + 1)].block == all[static_cast<std::size_t>(index)].block;
}

QString MemoEdit::lineText(int index) const
{
    const auto all = displayLines();
    if (index < 0 || index >= static_cast<int>(all.size()))
        return {};
    return textOf(all[static_cast<std::size_t>(index)], kMaxReadLength);
}

QStringList MemoEdit::textLines() const { return lineTexts(kMaxReadLength); }

QStringList MemoEdit::lineTexts(int maxLength) const
{
    const auto all = displayLines();
    QStringList out;
    const int n = countOf(all);
    for (int i = 0; i < n; ++i)
        out.append(textOf(all[static_cast<std::size_t>(i)], maxLength));
    return out;
}

std::vector<MemoEdit::WrappedLine> MemoEdit::linesWithWraps() const
{
    const auto all = displayLines();
    const auto n = static_cast<std::size_t>(countOf(all));
    std::vector<WrappedLine> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({textOf(all[i], kMaxReadLength), i + 1 < all.size() && all[i + 1].block == all[i].block});
    return out;
}

void MemoEdit::replaceLineText(int index, const QString& text)
{
    const auto all = displayLines();
    if (index < 0 || index >= static_cast<int>(all.size()))
        return;
    const auto& d = all[static_cast<std::size_t>(index)];
    ProgrammaticEdit edit(*this);
    QTextCursor c(document());
    c.setPosition(d.block.position() + d.start);
    c.setPosition(d.block.position() + d.start + d.length, QTextCursor::KeepAnchor);
    c.insertText(forControl(text));
    setTextCursor(c);
    ensureCursorVisible();
}

void MemoEdit::addLineText(const QString& text)
{
    ProgrammaticEdit edit(*this);
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    if (document()->lastBlock().text().isEmpty()) {
        c.insertText(forControl(text));
        c.insertBlock();
    } else {
        c.insertBlock();
        c.insertText(forControl(text));
    }
}

void MemoEdit::appendText(const QString& text)
{
    ProgrammaticEdit edit(*this);
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    c.insertText(forControl(text));
    setTextCursor(c);
    ensureCursorVisible();
}

QStringList MemoEdit::shownLines() const
{
    QStringList lines = lineTexts(std::numeric_limits<int>::max());
    for (QString& line : lines)
        line = toDisplay(line);
    return lines;
}

void MemoEdit::clearLines()
{
    ProgrammaticEdit edit(*this);
    QPlainTextEdit::clear();
}

void MemoEdit::setTextLines(const QStringList& lines)
{
    QString all;
    for (const auto& l : lines) {
        all += forControl(l);
        all += QChar('\n');
    }
    ProgrammaticEdit edit(*this);
    setPlainText(all);
}

QString MemoEdit::wholeText() const
{
    // Built from the lines rather than toPlainText(), which would turn a no-break space into a space. A line
    // break typed with Shift+Enter stays inside its line as U+2028; it is a line break all the same.
    QString out;
    for (QTextBlock b = document()->firstBlock(); b.isValid(); b = b.next()) {
        if (b != document()->firstBlock())
            out += QChar('\n');
        out += fromDisplay(b.text());
    }
    out.replace(QChar::LineSeparator, QChar('\n'));
    return out;
}

void MemoEdit::setWholeText(const QString& text)
{
    ProgrammaticEdit edit(*this);
    setPlainText(forControl(text));
}

std::string MemoEdit::line(int index) const { return fromQString(lineText(index)); }

std::vector<std::string> MemoEdit::lines() const
{
    std::vector<std::string> out;
    for (const auto& l : textLines())
        out.push_back(fromQString(l));
    return out;
}

void MemoEdit::replaceLine(int index, const std::string& text) { replaceLineText(index, toQString(text)); }

void MemoEdit::addLine(const std::string& text) { addLineText(toQString(text)); }

void MemoEdit::setLines(const std::vector<std::string>& lines)
{
    QStringList l;
    for (const auto& s : lines)
        l.append(toQString(s));
    setTextLines(l);
}

std::string MemoEdit::text() const
{
    QString s = wholeText();
    s.replace(QChar('\n'), QStringLiteral("\r\n"));
    return fromQString(s);
}

void MemoEdit::setText(std::string_view text) { setWholeText(toQString(text)); }

std::string MemoEdit::selectedText() const
{
    QString s = fromDisplay(textCursor().selectedText());
    s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    s.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return fromQString(s);
}

bool MemoEdit::modified() const { return document()->isModified(); }

void MemoEdit::setModified(bool modified) { document()->setModified(modified); }

bool MemoEdit::wordWrap() const { return lineWrapMode() != QPlainTextEdit::NoWrap; }

void MemoEdit::setWordWrap(bool on) { setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap); }

MemoEdit::ScrollBars MemoEdit::scrollBars() const
{
    const bool h = horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    const bool v = verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    if (h && v)
        return ScrollBars::Both;
    if (v)
        return ScrollBars::Vertical;
    if (h)
        return ScrollBars::Horizontal;
    return ScrollBars::None;
}

void MemoEdit::setScrollBars(ScrollBars bars)
{
    // A scroll bar that is on is always shown, as in the classic control; one that is off never is.
    const bool h = bars == ScrollBars::Horizontal || bars == ScrollBars::Both;
    const bool v = bars == ScrollBars::Vertical || bars == ScrollBars::Both;
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void MemoEdit::setCaretPosition(int position)
{
    QTextCursor c = textCursor();
    c.setPosition(std::clamp(position, 0, document()->characterCount() - 1));
    setTextCursor(c);
    ensureCursorVisible();
}

void MemoEdit::setKeyPressHandler(std::function<void(char)> handler) { keyPressHandler_ = std::move(handler); }

bool MemoEdit::handleTyped(const QString& text)
{
    if (!keyPressHandler_ || text.isEmpty())
        return true;
    // The handler may sound the key and dispatch events meanwhile, even close the window.
    QPointer<MemoEdit> alive(this);
    // A character without a code comes as 127, which no sender sounds (a '?' would sound as a question mark).
    constexpr char kNoCode = '\x7f';
    const std::string typed = fromQString(fromDisplay(text), kNoCode);
    const auto handler = keyPressHandler_;
    for (char c : typed) {
        ++handling_;
        handler(c);
        if (!alive)
            return false;
        --handling_;
    }
    return true;
}

void MemoEdit::keyPressEvent(QKeyEvent* event)
{
    // A memo that keeps Tab (a character of the text, or a key to send) is left with Ctrl+Tab, and Ctrl+Shift+Tab
    // goes back, as in other editors: the keyboard alone can always reach the window's other controls.
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        event->modifiers().testFlag(Qt::ControlModifier) && !tabChangesFocus()) {
        // The editor moves the focus only while Tab changes it: for this one step it does.
        setTabChangesFocus(true);
        focusNextPrevChild(event->key() == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier));
        setTabChangesFocus(false);
        return;
    }
    const bool nestedRepeat = event->isAutoRepeat() && handling_ > 0;
    if (!nestedRepeat && !handleTyped(event->text()))
        return;
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!handleTyped(event->commitString()))
        return;
    QPlainTextEdit::inputMethodEvent(event);
}

void MemoEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    // Coming back from another window or a closed menu is no entry into the control.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        Q_EMIT entered();
}

void MemoEdit::insertFromMimeData(const QMimeData* source)
{
    // Line breaks of other systems become the control's own.
    if (source == nullptr || !source->hasText())
        return;
    insertPlainText(forControl(source->text()));
}

}  // namespace tavo::platform
