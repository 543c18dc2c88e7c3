/*
 * Drives the Speed Drill's adaptive speed and draws its items. The free functions give the next
 * and starting speeds, compare answers, and build the timing record for a speed. SpeedDrillSession
 * records each answer, scores a right one by the speed it was sounded at, and then steps the
 * speed. DrillItems draws items from the word or abbreviation list or the callsign generator,
 * redrawing to avoid repeating the previous item.
 */
#include "course/SpeedDrill.h"

#include "records/AnswerText.h"

#include <algorithm>
#include <utility>

namespace tavo::course {

int NextDrillSpeed(int wpm, bool right, int stepWpm)
{
    // For example, at 20 wpm with a step of 2, a wrong answer gives 18; at kMinDrillWpm a wrong
    // answer leaves the speed there.
    return std::clamp(right ? wpm + stepWpm : wpm - stepWpm, kMinDrillWpm, kMaxDrillWpm);
}

int StartingDrillSpeed(const records::CodeAttributes& user)
{
    // clamp<int> widens the narrower CodeSpeed field so both bounds compare as int.
    return std::clamp<int>(user.CodeSpeed, kMinDrillWpm, kMaxDrillWpm);
}

bool DrillAnswerRight(std::string_view item, std::string_view typed)
{
    return records::AnswerText(item) == records::AnswerText(typed);
}

records::CodeAttributes DrillTiming(const records::CodeAttributes& user, int wpm)
{
    records::CodeAttributes timing = user;
    // Custom timing is switched off so that Update_Code_Attributes derives the durations from the
    // two speeds.
    timing.CustomTiming = false;
    timing.CodeSpeed = static_cast<std::int16_t>(wpm);
    timing.CharSpeed = static_cast<std::int16_t>(
        std::max({wpm, static_cast<int>(user.CharSpeed), static_cast<int>(records::kCharSpeedRange.min)}));
    bool edited = false;
    // The edited flag is not used here.
    records::Update_Code_Attributes(timing.CodeSpeed, timing.CharSpeed, timing, edited);
    return timing;
}

SpeedDrillSession::SpeedDrillSession(int startWpm, const SpeedDrillSettings& settings)
    : settings_(settings), startWpm_(std::clamp(startWpm, kMinDrillWpm, kMaxDrillWpm)), speed_(startWpm_)
{
}

const DrillItemResult& SpeedDrillSession::answer(std::string item, std::string typed)
{
    DrillItemResult result;
    result.right = DrillAnswerRight(item, typed);
    result.item = std::move(item);
    result.typed = std::move(typed);
    result.wpm = speed_;
    if (result.right) {
        // The speed added is the one the item was sounded at, before the step; right answers at 20
        // and then 21 wpm score 41.
        score_ += speed_;
        ++right_;
        bestWpm_ = std::max(bestWpm_, speed_);
    }
    speed_ = NextDrillSpeed(speed_, result.right, settings_.stepWpm);
    results_.push_back(std::move(result));
    // The returned reference points into results_ and holds only until the next answer adds to it.
    return results_.back();
}

DrillItems::DrillItems(DrillList list, std::uint32_t seed, std::vector<std::string> words,
                       std::vector<std::string> abbreviations)
    : list_(list),
      random_(seed),
      callsigns_(seed ^ 0x5A5A5A5Au),
      words_(std::move(words)),
      abbreviations_(std::move(abbreviations))
{
}

std::string DrillItems::drawFrom(const std::vector<std::string>& list)
{
    return list[random_.Draw(static_cast<std::uint32_t>(list.size()))];
}

std::string DrillItems::draw()
{
    switch (list_) {
    case DrillList::Callsigns: break;
    case DrillList::Words:
        if (!words_.empty())
            return drawFrom(words_);
        break;
    case DrillList::Abbreviations:
        if (!abbreviations_.empty())
            return drawFrom(abbreviations_);
        break;
    case DrillList::Mixed: {
        std::vector<const std::vector<std::string>*> lists;
        for (const auto* l : {&words_, &abbreviations_})
            if (!l->empty())
                lists.push_back(l);
        // There is one slot for each non-empty list plus one for callsigns, each equally likely;
        // with both lists empty, pick is 0 and callsigns are drawn.
        const std::uint32_t pick = random_.Draw(static_cast<std::uint32_t>(lists.size() + 1));
        if (pick < lists.size())
            return drawFrom(*lists[pick]);
        break;
    }
    }
    // Reached for Callsigns, for an empty Words or Abbreviations list, and for the callsign slot
    // of Mixed.
    return callsigns_.next();
}

std::string DrillItems::next()
{
    std::string item = draw();
    // A list of one word cannot avoid a repeat; a few draws are plenty for any other.
    for (int tries = 0; item == last_ && tries < 8; ++tries)
        item = draw();
    last_ = item;
    return item;
}

}  // namespace tavo::course
