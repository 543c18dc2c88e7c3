/*
 * Keeps the memo without a screen as a list of lines whose last entry is the text after the last
 * break, so appends extend that entry and the count leaves it out when empty; buttons and menus
 * are plain flag arrays indexed by the enums' values.
 */
#include "sessions/RenderView.h"

namespace tavo::sessions {

namespace {

constexpr int kMaxReadLength = 255;  // [characters] a memo line read yields at most

QString withLineBreaks(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

}  // namespace

RenderView::RenderView() : lines_{QString()} {}

int RenderView::memoLineCount() const
{
    const auto count = static_cast<int>(lines_.size());
    // With lines_ {"ab", ""} the count is 1; with {"ab", "c"} it is 2.
    return lines_.last().isEmpty() ? count - 1 : count;
}

std::vector<records::MemoLine> RenderView::memoLines() const
{
    std::vector<records::MemoLine> out;
    for (int i = 0; i < memoLineCount(); ++i)
        out.push_back({lines_[i].left(kMaxReadLength)});
    return out;
}

void RenderView::appendMemoText(const QString& text)
{
    const QStringList parts = withLineBreaks(text).split(u'\n');
    // Text before the first break joins the unfinished last line and each later part starts a new
    // entry: "x\r\ny" after {"a"} gives {"ax", "y"}.
    lines_.last() += parts.first();
    lines_.append(parts.mid(1));
    if (echoed_)
        echoed_();
}

void RenderView::addMemoText(const QString& text)
{
    // An empty last entry is dropped first, so the added text starts its own line, and a fresh
    // empty entry after it keeps the last-entry rule.
    if (lines_.last().isEmpty())
        lines_.removeLast();
    lines_.append(withLineBreaks(text).split(u'\n'));
    lines_.append(QString());
}

void RenderView::clearMemo() { lines_ = QStringList{QString()}; }

QString RenderView::memoWholeText() const { return lines_.join(u'\n'); }

bool RenderView::buttonEnabled(Window window, Button button) const
{
    return buttons_[static_cast<int>(window)][static_cast<int>(button)];
}

void RenderView::setButtonEnabled(Window window, Button button, bool enabled)
{
    buttons_[static_cast<int>(window)][static_cast<int>(button)] = enabled;
}

void RenderView::setMenuEnabled(Menu menu, bool enabled) { menus_[static_cast<int>(menu)] = enabled; }

}  // namespace tavo::sessions
