/*
 * A DocumentView for tests that keeps the memo as a list of lines in public fields. It records
 * what the document asks of the window (visibility, focus, caption, closing) in flags that tests
 * read or set. memoLines and display cut each line into pieces of `wrap` characters, and
 * memoLineCount counts the pieces display gives.
 */
#pragma once

#include "documents/DocumentView.h"

#include <QStringList>

namespace tavo::test {

// A memo whose display lines are its lines cut into pieces of `wrap` characters (no wrap when 0).
class MemoView : public documents::DocumentView {
public:
    int memoLineCount() const override { return static_cast<int>(display().size()); }
    std::vector<records::MemoLine> memoLines() const override
    {
        // A piece that does not end its line is continued by the next.
        std::vector<records::MemoLine> out;
        for (const QString& line : lines)
            for (qsizetype at = 0; at == 0 || (wrap > 0 && at < line.size()); at += wrap > 0 ? wrap : 1)
                out.push_back({(wrap > 0 ? line.mid(at, wrap) : line).left(255), wrap > 0 && at + wrap < line.size()});
        return out;
    }
    void addMemoText(const QString& text) override { lines.append(text); }
    void clearMemo() override { lines.clear(); }
    QString memoWholeText() const override { return lines.join(u'\n'); }
    bool memoModified() const override { return modified; }
    void setMemoModified(bool m) override { modified = m; }
    void setMemoVisible(bool v) override { memoVisible = v; }
    void setBlankPanelVisible(bool v) override { blankVisible = v; }
    // Records whether the memo was visible at the moment focus was asked for, not whether it is
    // visible later.
    void focusMemoAtStart() override { focusedWhileVisible = memoVisible; }
    void setWindowCaption(const QString& c) override { caption = c; }
    void closeMainWindow() override { closed = true; }

    QStringList display() const
    {
        QStringList out;
        for (const QString& line : lines)
            for (qsizetype at = 0; at == 0 || (wrap > 0 && at < line.size()); at += wrap > 0 ? wrap : 1)
                out.append(wrap > 0 ? line.mid(at, wrap) : line);
        return out;
    }

    QStringList lines;
    int wrap = 0;
    bool modified = false;
    bool memoVisible = false;
    bool blankVisible = true;
    bool focusedWhileVisible = false;
    QString caption = "Zarelo";
    bool closed = false;
};

}  // namespace tavo::test
