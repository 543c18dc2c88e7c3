#pragma once

#include "platform/desktop/ScrollBars.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextBlock>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::platform {

// The multi-line text control of the main window and of the Keyboard Copy window, seen by the program as a
// list of Windows-1252 lines.
//
// A "line" is a line as the control shows it: with word wrap on, each wrapped display line counts on its own.
// A last line that is empty (the text ends in a line break, or is empty) is not counted.
//
// Changes made through this interface (add, replace, clear, set) keep the modified mark as it was and cannot
// be undone; only the user's own edits set the mark and feed Undo.
//
// Code 20 is the paragraph sign of the "Terminal" font's character set and 182 that of Windows-1252. Both are
// shown, and they must stay apart: code 20 is drawn as the reversed pilcrow U+204B (carried by the DejaVu
// fonts, which Qt falls back on for any font that lacks it) and read back as 20.
class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MemoEdit(QWidget* parent = nullptr);

    // Reading a line yields at most this many characters.
    static constexpr int kMaxReadLength = 255;
    // How code 20 appears on screen.
    static constexpr char16_t kParagraphGlyph = 0x204B;

    int lineCount() const;
    // True when word wrap continues line `index` in the next line: the two are one line of the text.
    bool lineContinues(int index) const;

    // The lines in Windows-1252: a character that has no code there reads as '?'.
    std::string line(int index) const;
    // Replaces line `index` (0-based; the empty last line may be named too). A CR LF in `text` breaks the line
    // there, so a replacement that ends in CR LF opens a new, empty line after it. The caret is left after the
    // replacement and scrolled into view. An index outside the text changes nothing.
    void replaceLine(int index, const std::string& text);
    // Appends a line. When the text ends in an empty line the new line takes its place and a line break
    // follows it; otherwise it is added after a line break.
    void addLine(const std::string& text);
    void clearLines();
    std::vector<std::string> lines() const;
    // Replaces the whole text by `lines`, one per line, each ended by a line break.
    void setLines(const std::vector<std::string>& lines);
    // The whole text, its lines (not display lines) separated by CR LF, no line break added at the end.
    std::string text() const;
    void setText(std::string_view text);
    std::string selectedText() const;

    // The same in Unicode, losing nothing: a character with a Windows-1252 code is that code's character (code
    // 20 is U+0014), any other character is itself. Line breaks are '\n' (CR LF and a lone CR are taken too).
    QString lineText(int index) const;
    QStringList textLines() const;
    void replaceLineText(int index, const QString& text);
    void addLineText(const QString& text);
    // Adds `text` at the very end of the text (a CR LF in it starts a new line) and leaves the caret there, in
    // view.
    void appendText(const QString& text);
    // Every line as shown, each whole (not cut to kMaxReadLength) and with the characters the screen shows
    // (code 20 as kParagraphGlyph), for printing.
    QStringList shownLines() const;
    // Every line as lineText() and lineContinues() give it, from one walk over the laid-out text: reading the
    // lines one by one lays the whole text out for each, which a memo of hundreds of lines feels.
    struct WrappedLine {
        QString text;
        bool continues = false;
    };
    std::vector<WrappedLine> linesWithWraps() const;
    void setTextLines(const QStringList& lines);
    QString wholeText() const;
    void setWholeText(const QString& text);

    bool modified() const;
    void setModified(bool modified);

    bool wordWrap() const;
    void setWordWrap(bool on);
    using ScrollBars = platform::ScrollBars;
    ScrollBars scrollBars() const;
    void setScrollBars(ScrollBars bars);

    // Puts the caret at a character position (0 is the start of the text) and keeps it in view.
    void setCaretPosition(int position);

    // Called with each typed character, before the control inserts it; it may run nested event loops (a
    // typed key is sounded from here). The character is neither changed nor swallowed. Characters committed by
    // an input method or a compose sequence come the same way; one without a Windows-1252 code comes as 127.
    // A key's auto-repeat that arrives while the handler still runs for an earlier key is inserted without
    // reaching the handler, so that holding a key down cannot nest handlers without end.
    void setKeyPressHandler(std::function<void(char)> handler);

    // Text in the form above to the characters shown, and back.
    static QString toDisplay(const QString& text);
    static QString fromDisplay(const QString& shown);

Q_SIGNALS:
    // The control received the keyboard focus from another control of the program.
    void entered();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    struct DisplayLine {
        QTextBlock block;
        int start;  // within the block's text
        int length;
    };
    std::vector<DisplayLine> displayLines() const;
    static int countOf(const std::vector<DisplayLine>& all);  // lineCount() of them
    static QString textOf(const DisplayLine& line, int maxLength);
    QStringList lineTexts(int maxLength) const;  // every line, each cut to `maxLength` characters
    void layOutAtCurrentWidth() const;

    bool handleTyped(const QString& text);  // false when the handler closed the control
    std::function<void(char)> keyPressHandler_;
    int handling_ = 0;  // handlers in progress, nested ones included
    struct HiddenGeometry {
        QSize size;
        Qt::ScrollBarPolicy horizontal = Qt::ScrollBarAsNeeded;
        Qt::ScrollBarPolicy vertical = Qt::ScrollBarAsNeeded;
        LineWrapMode wrap = NoWrap;
        bool operator==(const HiddenGeometry&) const = default;
    };
    mutable HiddenGeometry hiddenGeometry_;
};

}  // namespace tavo::platform
