/*
 * Converts course characters to and from their written forms and dot-dash patterns, and reads and
 * slices course orders. ParseOrder turns user text into a string of symbols: normalised folds case
 * and the paragraph sign, a "<..>" group is looked up in the prosign table, and SymbolPattern
 * refuses anything the code table lacks. The lesson functions then take prefixes or single
 * characters of such an order, clamping the lesson number.
 */
#include "course/CourseOrder.h"

#include "engine/CharacterSender.h"
#include "records/CharacterSelection.h"

#include <algorithm>
#include <cctype>

namespace tavo::course {

namespace {

bool isProsign(Symbol s) { return s >= records::kFirstProsign && s <= records::kLastProsign; }

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// The symbol a written character stands for, as scoring counts it.
Symbol normalised(std::uint8_t c)
{
    // Lower-case letters fold to upper case, so "k" and "K" are one symbol; digits and punctuation
    // pass unchanged.
    if (c >= 'a' && c <= 'z')
        return static_cast<Symbol>(c - 'a' + 'A');
    if (c == records::kWindowsParagraph)
        return records::ParagraphCode;
    return c;
}

}  // namespace

std::string SymbolName(Symbol symbol)
{
    // A prosign is named by its letters in angle brackets, e.g. "<AR>", the form ParseOrder
    // accepts.
    if (isProsign(symbol))
        return "<" + std::string(records::ProsignLetters(symbol)) + ">";
    if (symbol == records::ParagraphCode)
        return std::string(1, static_cast<char>(records::kWindowsParagraph));
    return std::string(1, static_cast<char>(symbol));
}

std::string SymbolText(Symbol symbol)
{
    std::string text = SymbolName(symbol);
    // Only A to Z is lowered, so "<AR>" becomes "<ar>" and the paragraph byte is left as it is.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

std::string SymbolPattern(Symbol symbol)
{
    std::string pattern;
    if (isProsign(symbol)) {
        for (const char letter : records::ProsignLetters(symbol))
            pattern += engine::StandardPattern(static_cast<std::uint8_t>(letter)).value_or("");
        return pattern;
    }
    // Space and control codes have no pattern; the paragraph code is the one control code handed
    // on to the code table.
    if (symbol == ' ' || (symbol < ' ' && symbol != records::ParagraphCode))
        return {};
    return std::string(engine::StandardPattern(symbol).value_or(""));
}

std::string OrderText(std::string_view order)
{
    std::string text;
    for (const char c : order) {
        // Spaces go only between names, so "KMU" gives "K M U"; ParseOrder skips spaces, so the
        // text reads back to the same order.
        if (!text.empty())
            text += ' ';
        text += SymbolName(static_cast<Symbol>(c));
    }
    return text;
}

ParsedOrder ParseOrder(std::string_view text)
{
    ParsedOrder parsed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        Symbol symbol = normalised(c);
        std::string written(1, static_cast<char>(c));
        if (c == '<') {
            // A prosign: "<" two letters ">".
            const std::size_t close = text.find('>', i);
            const std::string_view inside = close == std::string_view::npos ? "" : text.substr(i + 1, close - i - 1);
            std::string letters(inside);
            std::transform(letters.begin(), letters.end(), letters.begin(),
                           [](char l) { return static_cast<char>(std::toupper(static_cast<unsigned char>(l))); });
            symbol = 0;
            for (Symbol p = records::kFirstProsign; p <= records::kLastProsign; ++p)
                if (records::ProsignLetters(p) == letters)
                    symbol = p;
            if (symbol == 0) {
                parsed.error =
                    "The course order cannot hold " +
                    quoted(close == std::string_view::npos ? text.substr(i) : text.substr(i, close - i + 1)) +
                    ": it is no prosign of the code table (<AS> <AR> <BT> <CL> <SK> <KN> <DN> <SN> <KA> "
                    "<AL> <HH>).";
                return parsed;
            }
            written = SymbolName(symbol);
            // Jumps to the '>'; the loop's increment then steps past it.
            i = close;
        } else if (SymbolPattern(symbol).empty()) {
            parsed.error = "The course order cannot hold " + quoted(written) + ": the code table has no code for it.";
            return parsed;
        }
        // Duplicates are compared as symbols, so "k" after "K", or "<ar>" after "<AR>", counts as
        // given twice.
        if (parsed.order.find(static_cast<char>(symbol)) != std::string::npos) {
            parsed.error = "The course order holds " + quoted(SymbolName(symbol)) +
                           " twice: each character may "
                           "come only once.";
            return parsed;
        }
        parsed.order += static_cast<char>(symbol);
    }
    if (parsed.order.size() < kMinOrderLength) {
        parsed.error = "The course order needs at least two characters" +
                       (parsed.order.empty() ? std::string(".")
                                             : ": " + quoted(SymbolName(static_cast<Symbol>(parsed.order[0]))) +
                                                   " alone makes no lesson.");
        return parsed;
    }
    return parsed;
}

// The max keeps an empty order at 0 lessons rather than -1.
int LessonCount(std::string_view order) { return std::max(0, static_cast<int>(order.size()) - 1); }

std::string LessonCharacters(std::string_view order, int lesson)
{
    // The lesson is clamped to 0..LessonCount and lesson + 1 characters taken: with the default
    // order lesson 3 gives "KMUR", lesson 50 the whole order.
    return std::string(order.substr(0, static_cast<std::size_t>(std::clamp(lesson, 0, LessonCount(order)) + 1)));
}

Symbol NewCharacter(std::string_view order, int lesson)
{
    // Lesson n practises indices 0..n, so its new character is at index n: lesson 1 gives 'M',
    // lesson 5 'S' of the default order.
    return static_cast<Symbol>(order.at(static_cast<std::size_t>(std::clamp(lesson, 1, LessonCount(order)))));
}

std::string IntroducedCharacters(std::string_view order, int lesson)
{
    // Lessons 0 and 1 both present the first two characters, "KM" for the default order.
    if (lesson <= 1)
        return LessonCharacters(order, 1);
    return std::string(1, static_cast<char>(NewCharacter(order, lesson)));
}

}  // namespace tavo::course
