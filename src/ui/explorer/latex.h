#pragma once
// Short LaTeX math fragments, as users write them in notes, turned into plain Unicode text
// that a terminal can show.
#include <string>
#include <string_view>

namespace quillet {

// Replaces, in table order, every occurrence of each known command (Greek letters,
// operators, relations, arrows, a few font and fraction commands, '_' and '^') by its
// Unicode text, then drops every brace and trims White_Space at both ends. There is no
// tokenising: a command matches inside a longer one ("\subseteq" gives "⊂eq"), which is
// why "\int" and "\infty" come before "\in". Unknown commands stay as written.
std::string latex_to_unicode(std::string_view fragment);

}  // namespace quillet
