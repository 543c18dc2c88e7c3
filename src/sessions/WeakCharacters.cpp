/*
 * Ranks scored characters from weakest to strongest and maps them onto the Custom Selection
 * dialog's boxes and codes. RecentCounts adds up the per-character counts of the newest history
 * entries. ByErrorRate orders those counts. WeakestCharacters walks that order and keeps only
 * characters with errors that the dialog offers. CustomCodes then turns the chosen symbols into
 * the codes the dialog's set holds, with CustomBoxIndex deciding at each step whether a symbol has
 * a box.
 */
#include "sessions/WeakCharacters.h"

#include "records/CharacterSelection.h"
#include "records/SelectionBoxRules.h"
#include "records/SelectionControls.h"

#include <algorithm>
#include <tuple>

namespace tavo::sessions {

namespace {

using namespace records;

// A character the dialog offers sorts by its box number; any other is placed after every box, at
// kCustomBoxCount plus its own code, so those characters fall last and keep their code order.
int dialogOrder(Symbol s) { return CustomBoxIndex(s).value_or(CustomSelectionBoxes::kCustomBoxCount + s); }

}  // namespace

std::optional<int> CustomBoxIndex(Symbol symbol)
{
    // The dialog holds letters in lower case; scoring, in upper case.
    if (symbol >= 'A' && symbol <= 'Z')
        return records::CustomBoxIndex(static_cast<std::uint8_t>(symbol - 'A' + 'a'));
    // Lower-case letters are refused outright, so only upper-case scoring symbols reach the
    // dialog's letter boxes.
    if (symbol >= 'a' && symbol <= 'z')
        return std::nullopt;
    return records::CustomBoxIndex(symbol);
}

std::vector<Symbol> ByErrorRate(const std::map<Symbol, CharacterCounts>& counts)
{
    std::vector<Symbol> order;
    for (const auto& [symbol, c] : counts)
        order.push_back(symbol);
    // Rates compared as cross products, exactly.
    std::sort(order.begin(), order.end(), [&](Symbol a, Symbol b) {
        const CharacterCounts& x = counts.at(a);
        const CharacterCounts& y = counts.at(b);
        // Compares errors/sent without division, since x/xs > y/ys exactly when x*ys > y*xs; a
        // count with nothing sent is treated as one sent. Example: x has 2 errors in 4 sent and y
        // has 1 error in 3, so rateX = 2*3 = 6 and rateY = 1*4 = 4, and x sorts first.
        const long long rateX = static_cast<long long>(x.errors()) * std::max(y.sent, 1);
        const long long rateY = static_cast<long long>(y.errors()) * std::max(x.sent, 1);
        // The values are negated so that the tuple's ascending order puts higher rates, errors and
        // sends first; the dialog order breaks the remaining ties ascending.
        return std::make_tuple(-rateX, -x.errors(), -x.sent, dialogOrder(a)) <
               std::make_tuple(-rateY, -y.errors(), -y.sent, dialogOrder(b));
    });
    return order;
}

std::map<Symbol, CharacterCounts> RecentCounts(const std::vector<HistoryEntry>& entries, int sessions)
{
    std::map<Symbol, CharacterCounts> total;
    // Only the last `sessions` entries count, or all of them if there are fewer; with 25 entries
    // and 20 sessions, summing starts at the sixth entry.
    const auto first = entries.size() > static_cast<std::size_t>(sessions) ? entries.end() - sessions : entries.begin();
    for (auto e = first; e != entries.end(); ++e)
        for (const auto& [symbol, c] : e->characters)
            total[symbol] += c;
    return total;
}

std::vector<Symbol> WeakestCharacters(const std::map<Symbol, CharacterCounts>& counts, int n)
{
    std::vector<Symbol> weakest;
    for (Symbol s : ByErrorRate(counts)) {
        // The check comes before any push, so n = 0 yields an empty list.
        if (static_cast<int>(weakest.size()) == n)
            break;
        if (counts.at(s).errors() > 0 && CustomBoxIndex(s))
            weakest.push_back(s);
    }
    return weakest;
}

std::vector<std::uint8_t> CustomCodes(const std::vector<Symbol>& characters)
{
    std::vector<std::uint8_t> codes;
    // Input order is kept; symbols without a box are skipped rather than given a placeholder.
    for (Symbol s : characters)
        if (const auto box = CustomBoxIndex(s))
            codes.push_back(CustomBoxCode(*box));
    return codes;
}

}  // namespace tavo::sessions
