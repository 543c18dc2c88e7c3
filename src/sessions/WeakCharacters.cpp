#include "sessions/WeakCharacters.h"

#include "records/CharacterSelection.h"
#include "records/SelectionControls.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <tuple>

namespace tavo::sessions {

namespace {

using namespace selection;

// The symbols of the dialog's boxes in its order.
constexpr std::array<Symbol, SelectionBoxes::kCustomBoxCount> kCustomBoxSymbols = [] {
    std::array<Symbol, SelectionBoxes::kCustomBoxCount> symbols{};
    std::size_t i = 0;
    for (char c = 'A'; c <= 'Z'; ++c)
        symbols[i++] = static_cast<Symbol>(c);
    for (char c = '0'; c <= '9'; ++c)
        symbols[i++] = static_cast<Symbol>(c);
    constexpr std::string_view punctuation{".,?-=:;()/\"$'\x14_+", 16};
    for (char c : punctuation)
        symbols[i++] = static_cast<Symbol>(c);
    for (Symbol p : {ProsignDN, ProsignAR, ProsignSK, ProsignBT, ProsignCL, ProsignKN, ProsignAS, ProsignSN,
                     ProsignKA, ProsignAL, ProsignHH})
        symbols[i++] = p;
    return symbols;
}();

int dialogOrder(Symbol s) { return CustomBoxIndex(s).value_or(SelectionBoxes::kCustomBoxCount + s); }

}  // namespace

std::optional<int> CustomBoxIndex(Symbol symbol)
{
    const auto* at = std::find(kCustomBoxSymbols.begin(), kCustomBoxSymbols.end(), symbol);
    if (at == kCustomBoxSymbols.end())
        return std::nullopt;
    return static_cast<int>(at - kCustomBoxSymbols.begin());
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
        const long long rateX = static_cast<long long>(x.errors()) * std::max(y.sent, 1);
        const long long rateY = static_cast<long long>(y.errors()) * std::max(x.sent, 1);
        return std::make_tuple(-rateX, -x.errors(), -x.sent, dialogOrder(a)) <
               std::make_tuple(-rateY, -y.errors(), -y.sent, dialogOrder(b));
    });
    return order;
}

std::map<Symbol, CharacterCounts> RecentCounts(const std::vector<HistoryEntry>& entries, int sessions)
{
    std::map<Symbol, CharacterCounts> total;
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
        if (static_cast<int>(weakest.size()) == n)
            break;
        if (counts.at(s).errors() > 0 && CustomBoxIndex(s))
            weakest.push_back(s);
    }
    return weakest;
}

void TickCustomBoxes(SelectionBoxes& boxes, const std::vector<Symbol>& characters)
{
    std::set<int> ticked;
    for (Symbol s : characters)
        if (const auto box = CustomBoxIndex(s))
            ticked.insert(*box);
    for (int box = 0; box < SelectionBoxes::kCustomBoxCount; ++box)
        boxes.setCustomBox(box, ticked.count(box) > 0);
}

}  // namespace tavo::sessions
