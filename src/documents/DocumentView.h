#pragma once

#include "records/TextBuffer.h"

#include <QString>

#include <vector>

namespace tavo::documents {

// What the file commands need of the main window. Texts are in the lossless form of UnicodeText.h: characters
// with a Windows-1252 code as that code's character (code 20 as U+0014), all others as themselves. Memo lines
// count from 0.
class DocumentView {
public:
    virtual ~DocumentView() = default;

    // The memo's lines as the control counts them: with word wrap on each display line counts on its own, and
    // a last line that is empty is not counted. A line read yields at most its first 255 characters.
    virtual int memoLineCount() const = 0;
    // Every line so counted and read, each marked when word wrap continues it in the next line (the two are one
    // line of the text). One call reads them all, at the cost of one reading.
    virtual std::vector<records::MemoLine> memoLines() const = 0;
    virtual void addMemoText(const QString& text) = 0;
    virtual void clearMemo() = 0;
    // The whole text: its lines (not display lines) separated by line breaks, none added after the last.
    virtual QString memoWholeText() const = 0;

    // The mark the control sets when the user changes the text.
    virtual bool memoModified() const = 0;
    virtual void setMemoModified(bool modified) = 0;

    virtual void setMemoVisible(bool visible) = 0;
    virtual void setBlankPanelVisible(bool visible) = 0;
    // Caret to the start of the text, focus to the memo.
    virtual void focusMemoAtStart() = 0;

    // The main window's title bar.
    virtual void setWindowCaption(const QString& caption) = 0;
    // Closes the main window, which ends the program.
    virtual void closeMainWindow() = 0;
};

}  // namespace tavo::documents
