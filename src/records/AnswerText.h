#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo::records {

// How the drills read what a learner sent or typed back (Windows-1252), so that every drill judges an answer
// by one rule: a letter counts in either case, and white space (spaces, tabs, line breaks) counts nowhere, at
// the ends or inside. A prompt never holds a space of its own (the drills' items are single words, callsigns,
// groups or characters), so a space inside an answer is only a pause the learner made ("5 NN" is "5NN").

// The letter `c` in upper case, the accented letters of Windows-1252 too (é as É, š as Š, ÿ as Ÿ); any other
// code as it is.
std::uint8_t UpperCaseLetter(std::uint8_t c);

// `text` as a drill compares it: its letters in upper case, its white space left out.
std::string AnswerText(std::string_view text);

}  // namespace tavo::records
