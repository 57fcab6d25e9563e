#pragma once
// What a cut text of a list must tell, checked by brute force: the tests' and the fuzz
// targets' measure of text::cut_apart (text/cut.h), written for clarity, not speed.
//
// A reading is shown text in which each "…" stands for any text, the empty one too. It reads as
// a full text when the full text can be spelled by putting some text in place of each "…";
// both are compared after Unicode normalisation to NFC. A "…" in the full text is just text; a
// "…" in the reading always stands for text left out.
//
// A cut of a text keeps some of its units (its grapheme clusters, as text/width.h finds them,
// and the control characters between them) and shows one "…" for each run of units it leaves
// out; its width is the display width of what it keeps, plus one column for each "…".
//
// A cut of texts[i] identifies it in `texts` when it reads as texts[i] and as no other text of
// the list. The cut promises to find one in these forms, whose kept pieces (S, E, M below)
// each take a column or more (a piece of no width shows nothing) and hold no "…" of their own,
// compared after NFC:
//   - the whole text (holding no "…"), which reads as no other text of the list;
//   - its own start "S…": no other text starts with S (S may be empty in a list of one);
//   - its own end "…E": no other text ends with E;
//   - a start and an end "S…E" (both not empty): no other text starts with S and ends with E;
//   - a part of its own "…M…" (M not empty, not at either end): no other text holds M.
// Each of these identifies its text. Texts equal after NFC (repeated texts too) have none.
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace test_support {

// Whether `shown` reads as `full` when each "…" in `shown` stands for any text (the empty one
// too); both compared after NFC.
bool reads_as(std::string_view shown, std::string_view full);

// The fewest display columns of a cut of texts[i] in the forms above that identifies it in
// `texts`; std::numeric_limits<std::size_t>::max() when it has none (another text equals it
// after NFC, or every form would keep a "…" of the text's own).
std::size_t narrowest_identifying_width(std::span<const std::string> texts, std::size_t i);

}  // namespace test_support
