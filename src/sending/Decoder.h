#pragma once

#include "sending/Keyer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavo::sending {

// One element of the keying as the decoder judged it: a mark (dit or dah) or the space after it.
enum class ElementKind : std::uint8_t { Dit, Dah, ElementSpace, CharacterSpace, WordSpace };

struct KeyedElement {
    ElementKind kind = ElementKind::Dit;
    double startMs = 0.0;   // [program ms]
    double lengthMs = 0.0;  // [ms]
    double unitMs = 0.0;    // [ms] the sender's dit length as the decoder measured it when it judged the element
    bool outlier = false;   // no element at all (a mark held far longer than a dah): left out of the figures

    friend bool operator==(const KeyedElement&, const KeyedElement&) = default;
};

// What a pattern that is no character is shown as: its dots and dashes between brackets, e.g. "[.-.-.-.]"
// ('[' and ']' have no pattern of their own, so the marker cannot be taken for sent text).
inline constexpr char kUnknownOpen = '[';
inline constexpr char kUnknownClose = ']';
// A character that reaches this many marks is garbage: it is judged at once (a marker, unless it reads as
// characters run together) and decoding starts afresh with the next mark.
inline constexpr std::size_t kMaxCharacterElements = 12;

// The timing a sender is expected to key at [ms]: the marks, and the spaces as the silence between marks.
struct ExpectedTiming {
    double ditMs = 0.0;
    double dahMs = 0.0;
    double elementSpaceMs = 0.0;
    double characterSpaceMs = 0.0;
    double wordSpaceMs = 0.0;

    friend bool operator==(const ExpectedTiming&, const ExpectedTiming&) = default;
};

// Reads text from keying: marks and spaces, from the keyer's edges or a straight key's, with no speed given.
//
// The sender is first measured from the first six marks (or what came before 2 s of silence); until then
// nothing is shown. Where the speed is known beforehand (the echo drill asks for its prompt's timing), expect()
// gives that measure at once, so that the first character reads right. Then:
// Marks: a character's marks (and the spaces between them) are judged together when it ends, against the
// sender's measured dit and dah drawn toward what the character itself shows (its two kinds of mark, or the
// spaces between its marks). Each mark is a dit or a dah, and each space inside the character an element space
// or a character space keyed short, whichever its length lies nearer by ratio; of the six most doubtful
// choices every combination is weighed, and a reading that makes no character costs as much as a length off
// by a factor of e. So plain keying reads as its lengths say, and a short dah or a closed-up character space
// is read as meant where the plain reading makes no character. The measured lengths follow the sender
// character by character (from characters that made sense only), so a change of speed is followed within a
// character or two, and long dahs (a bug's) are dahs. A mark held far longer than a dah is no element.
// Spaces: element, character and word spaces are told apart by thresholds between the sender's own measured
// spaces (geometric means), in dit lengths; the character and word spaces are measured from the latest long
// spaces, split where they fall into two groups that widen the spacing, so that Farnsworth spacing (long gaps
// between characters and longer ones between words) is read as it is meant once a word gap has been seen.
// A character ends when the space after its last mark passes the character threshold (the text shows it
// then: advanceTo() in the silence), and a word space is written when the silence passes the word threshold.
// A pattern the code table does not know is shown as a marker; a character is cut off once it reaches
// kMaxCharacterElements marks.
class Decoder {
public:
    Decoder();

    // A keying edge (repeated states are ignored; an edge dated before the previous one counts at its time).
    void edge(const KeyingEdge& edge);
    // Silence (or a mark still held) up to `timeMs`: ends a character or writes a word space when their time
    // has come.
    void advanceTo(double timeMs);
    // [program ms] When advanceTo() would next change something, given no edge meanwhile: nothing while a mark
    // is held or once the word space is written.
    std::optional<double> nextDeadline() const;

    // The decoded text, Windows-1252: one character a character (letters in upper case), one space between
    // words, a marker for each unknown pattern.
    const std::string& text() const { return text_; }
    // Called with what is added to text() whenever something is.
    void setTextListener(std::function<void(std::string_view added)> listener) { listener_ = std::move(listener); }
    // Every mark and space judged so far, in order (the fist analysis reads them).
    const std::vector<KeyedElement>& elements() const { return elements_; }
    // [ms] The sender's dit length as measured now; 0 before the first character.
    double unitMs() const;
    // [wpm] The speed of the sender's characters by the PARIS standard (1200 / dit length in ms); 0 before the
    // first character.
    double speedWpm() const;

    // Takes `timing` as the sender's measure when none was taken yet; edges collected meanwhile are judged by it.
    // From there the measure follows the keying as always. A timing with no dit changes nothing.
    void expect(const ExpectedTiming& timing);
    bool measured() const { return measured_; }

    // Forgets the text, the elements and a character half keyed, keeps the measured timing; the silence until
    // the next mark is no space of the sender's (it is neither shown nor learnt from).
    void clearText();
    // Forgets everything: the next keying is judged as if from a new sender.
    void reset();

private:
    void take(const KeyingEdge& edge);
    void acquire();  // the first measure of the sender, from the marks and spaces collected
    struct Choice;
    struct Piece;
    struct Reading;
    // Ending a character: the lengths to judge it by, its cheapest reading, following the sender from it,
    // recording its elements, and the text.
    std::pair<double, double> characterLengths(double outlierMs) const;  // [ms] dit and dah
    std::vector<Piece> piecesOf(const std::vector<Choice>& choices) const;
    Reading readCharacter(double outlierMs) const;
    void follow(const Reading& reading);
    void record(const Reading& reading);
    void endCharacter();
    void judgeSpace(double lengthMs, double startMs);
    void learnSpace(double units, ElementKind kind);  // a character or word space [dit lengths]
    void append(std::string_view added);
    double characterThresholdMs() const;
    double wordThresholdMs() const;

    struct Mark {
        double startMs;
        double lengthMs;
    };
    std::function<void(std::string_view)> listener_;
    std::string text_;
    std::vector<KeyedElement> elements_;
    std::vector<Mark> marks_;            // of the character in progress
    std::vector<double> innerSpaces_;    // [ms] between its marks
    std::vector<double> longSpaces_;     // [dit lengths] the latest character and word spaces
    std::vector<KeyingEdge> acquiring_;  // edges collected before the sender is measured
    bool down_ = false;
    double markStartMs_ = 0.0;
    bool wordGap_ = false;  // the silence since the latest mark was written as a word space
    bool started_ = false;  // an edge has come
    double edgeMs_ = 0.0;   // the latest edge
    bool characterOpen_ = false;
    bool wordSpaceDue_ = false;  // a character was written since the last word space
    bool measured_ = false;
    double ditMs_ = 0.0;
    double dahMs_ = 0.0;
    double elementSpaceUnits_ = 1.0;    // [dit lengths]
    double characterSpaceUnits_ = 3.0;  // [dit lengths]
    double wordSpaceUnits_ = 7.0;       // [dit lengths]
};

// The character a pattern ('.' and '-') stands for in the program's code table (an upper-case letter, a
// digit or punctuation where one pattern has several codes), or nothing.
std::optional<std::uint8_t> CharacterForPattern(std::string_view pattern);

}  // namespace tavo::sending
