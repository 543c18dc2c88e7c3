#pragma once

#include "sessions/CopyHistory.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace tavo::sessions {

// How many of the latest scored copies decide which characters are weak.
inline constexpr int kRecentSessions = 20;

// The Custom Selection dialog's box for a symbol, numbered as CustomSelectionBoxes numbers them (A-Z, 0-9, the
// sixteen punctuation boxes, the prosigns), or nothing for a character the dialog does not offer.
std::optional<int> CustomBoxIndex(Symbol symbol);

// The characters of `counts` from the weakest: highest error rate first, then most errors, then most often
// sent, then the dialog's order (characters it does not offer last, by code).
std::vector<Symbol> ByErrorRate(const std::map<Symbol, CharacterCounts>& counts);

// The per-character counts of the latest `sessions` entries of a history, added up.
std::map<Symbol, CharacterCounts> RecentCounts(const std::vector<HistoryEntry>& entries,
                                               int sessions = kRecentSessions);

// At most n characters that the Custom Selection dialog offers and that were missed or copied wrong at least
// once, weakest first.
std::vector<Symbol> WeakestCharacters(const std::map<Symbol, CharacterCounts>& counts, int n);

// The codes of `characters` as the Custom Selection dialog's set holds them (letters in lower case, prosigns
// as their codes), in the same order; characters the dialog does not offer are left out.
std::vector<std::uint8_t> CustomCodes(const std::vector<Symbol>& characters);

}  // namespace tavo::sessions
