/*
 * Fills a text buffer with random practice groups. Each code drawn from a seeded RandomSource goes
 * to ApplyDraw, which tests it against the selection's flags and sets and may append it, or a
 * prosign's bracketed letters, to the current group. Drawing continues until the group reaches
 * kGroupLength. Each line holds kGroupsPerLine groups joined by spaces and clipped to the buffer's
 * line limit. CanCompleteGroup runs the same ApplyDraw over every code to learn whether any draw
 * can ever finish a group, so that generation does not loop for ever.
 */
#include "selection/RandomText.h"

#include <algorithm>
#include <cctype>

namespace tavo::selection {

using records::CharacterSelection;
using records::kAbbreviatedProsigns;
using records::kAbbreviatedPunctuation;
using records::kBarredMode;
using records::kCompletePunctuation;
using records::kFirstProsign;
using records::kLastProsign;
using records::kStandardMode;
using records::kWindowsParagraph;
using records::ParagraphCode;
using records::ProsignLetters;

namespace {

constexpr std::string_view kTerminalFont = "Terminal";

// Prosign codes form the range kFirstProsign..kLastProsign; no code up to kLastProsign ever enters
// the text as a character.
bool isProsignCode(unsigned r) { return r >= kFirstProsign && r <= kLastProsign; }

std::string prosignText(std::uint8_t code, bool lowerCase)
{
    // For letters "AR" this gives "<AR>", or "<ar>" when lowerCase is set.
    std::string text = "<" + std::string{ProsignLetters(code)} + ">";
    if (lowerCase)
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

}  // namespace

RandomTextGenerator::RandomTextGenerator(const CharacterSelection& selection, std::string memoFontName)
    : selection_(selection), memoFontName_(std::move(memoFontName))
{
}

void RandomTextGenerator::GenerateRandomText(std::uint32_t seed, records::TextBuffer& buffer)
{
    records::EmptyTextBuffer(buffer);
    Group.clear();
    RandomSource random{seed};
    for (int lineNo = 0; lineNo < kGeneratedLines; ++lineNo) {
        std::string& line = buffer.Lines[static_cast<std::size_t>(lineNo)];
        for (int groupNo = 0; groupNo < kGroupsPerLine; ++groupNo) {
            Group.clear();
            // A draw may add nothing, so whether this loop ends depends on the selection, which
            // CanCompleteGroup checks beforehand.
            while (Group.size() < kGroupLength)
                ApplyDraw(static_cast<std::uint8_t>(random.Draw(kDrawRange)));
            line += groupNo == 0 ? Group : " " + Group;
            if (line.size() > records::kMaxBufferLineLength)
                line.resize(records::kMaxBufferLineLength);
        }
    }
}

void RandomTextGenerator::ApplyDraw(std::uint8_t r)
{
    const CharacterSelection& s = selection_;
    // Prosign codes reach AppendDrawnCode through this test only when neither barred-only nor a
    // custom selection is in effect.
    if (s.BarredOnly == 0 && s.CustomSelected == 0 && isProsignCode(r))
        AppendDrawnCode(r);
    // Barred only overrides every other group: only barred codes are appended, then nothing else
    // is tested.
    if (s.BarredOnly == 1) {
        if (s.BarredSet[r])
            AppendDrawnCode(r);
        return;
    }
    if (s.BarredSelected == 1 && s.CustomOnly == 0 && s.BarredSet[r])
        AppendDrawnCode(r);
    // A custom selection overrides the letter, number and punctuation groups below.
    if (s.CustomSelected == 1) {
        if (s.CustomSet[r]) {
            if (isProsignCode(r)) {
                AppendCustomProsign(r);
                // Prosigns alone: a space closes the group so that every group is one whole prosign.
                if (s.CustomProsignsOnly == 1 && (s.CustomOnly == 1 || s.BarredSet.none()))
                    append(" ");
            } else {
                AppendDrawnCode(r);
            }
        }
        return;
    }
    if (s.Letters == 1) {
        const bool lower = r >= 'a' && r <= 'z';
        const bool upper = r >= 'A' && r <= 'Z';
        // With barred characters selected, only lower-case letters count here; otherwise only
        // upper-case ones do.
        if ((s.BarredSelected == 1 && lower) || (s.BarredSelected == 0 && upper))
            AppendDrawnCode(r);
    }
    if (s.Numbers == 1 && r >= '0' && r <= '9')
        AppendDrawnCode(r);
    if (s.Punctuation == 1) {
        const char level = s.PunctuationLevel;
        const char c = static_cast<char>(r);
        // Both upper- and lower-case level letters are accepted.
        if ((level == 'C' || level == 'c') && kCompletePunctuation.find(c) != std::string_view::npos)
            AppendDrawnCode(r);
        if ((level == 'A' || level == 'a') && kAbbreviatedPunctuation.find(c) != std::string_view::npos)
            AppendDrawnCode(r);
    }
}

void RandomTextGenerator::AppendDrawnCode(std::uint8_t r)
{
    // With Prosigns on, a prosign code at a group's start (at most one character so far) adds its
    // text first; the code itself is then dropped below.
    if (selection_.Prosigns == 1 && r <= kLastProsign && Group.size() <= 1)
        append(groupProsign(r));
    if (r <= kLastProsign)
        return;  // control codes never enter the text
    char c = static_cast<char>(r);
    // Except under the Terminal font, the paragraph code is written as kWindowsParagraph.
    if (r == ParagraphCode && memoFontName_ != kTerminalFont)
        c = static_cast<char>(kWindowsParagraph);
    append(std::string_view{&c, 1});
}

void RandomTextGenerator::AppendCustomProsign(std::uint8_t r)
{
    if (Group.size() <= 1 && isProsignCode(r))
        append(prosignText(r, true));
}

void RandomTextGenerator::append(std::string_view text)
{
    Group += text;
    // Clipping here keeps every group at most kGroupLength long, cutting a prosign's text if it
    // overshoots.
    if (Group.size() > kGroupLength)
        Group.resize(kGroupLength);
}

std::string RandomTextGenerator::groupProsign(std::uint8_t r) const
{
    // Only standard and barred modes give a prosign: upper case in standard mode, lower case in
    // barred mode. With ProsignsComplete off, r indexes kAbbreviatedProsigns from 1, and codes
    // past its end give nothing.
    const bool standard = selection_.CharacterMode == kStandardMode;
    if (!isProsignCode(r) || (!standard && selection_.CharacterMode != kBarredMode))
        return {};
    std::uint8_t code = r;
    if (selection_.ProsignsComplete == 0) {
        if (r > kAbbreviatedProsigns.size())
            return {};
        code = kAbbreviatedProsigns[r - 1u];
    }
    return prosignText(code, !standard);
}

void GenerateRandomText(const CharacterSelection& selection, const std::string& memoFontName, const TimeOfDay& time,
                        records::TextBuffer& buffer)
{
    RandomTextGenerator{selection, memoFontName}.GenerateRandomText(SeedFromTimeOfDay(time), buffer);
}

bool CanCompleteGroup(const CharacterSelection& selection)
{
    // A code above the prosigns appends one character whatever the group holds, so one such code completes
    // every group. Otherwise only a prosign that fills a fresh group by itself (with its closing space) can.
    RandomTextGenerator probe{selection, std::string{kTerminalFont}};
    // Each code is tried on a probe group: a prosign code on an empty group must fill it exactly,
    // and any other code must lengthen a two-character group.
    for (unsigned r = 0; r < kDrawRange; ++r) {
        const bool prosign = r <= kLastProsign;
        // Starting non-prosign codes at two characters means that any growth can only come from
        // the code itself.
        probe.Group = prosign ? "" : "xx";
        probe.ApplyDraw(static_cast<std::uint8_t>(r));
        if (prosign ? probe.Group.size() == kGroupLength : probe.Group.size() > 2)
            return true;
    }
    return false;
}

}  // namespace tavo::selection
