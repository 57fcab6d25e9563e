/*
 * Converts a LaTeX math fragment to Unicode by blind substring replacement. Each table entry in
 * turn rewrites the whole text through replace_all, then braces are erased and both ends trimmed.
 * Later entries see the output of earlier ones, and commands are not tokenised, so an entry's
 * place in the table decides which of two overlapping commands wins.
 */
#include "ui/explorer/latex.h"

#include <array>
#include <utility>

#include "text/unicode.h"

namespace quillet {

namespace {

// One table entry: a command as written and its Unicode text. Both views point at string literals,
// so the constexpr table owns no storage.
struct Replacement {
    std::string_view latex;
    std::string_view unicode;
};

// Applied in this order; each pass works on the output of the passes before it. No
// replacement holds a backslash or an underscore, so none is matched again later.
constexpr std::array<Replacement, 76> kReplacements{{
    {"\\alpha", "\u03b1"},
    {"\\beta", "\u03b2"},
    {"\\gamma", "\u03b3"},
    {"\\delta", "\u03b4"},
    {"\\epsilon", "\u03b5"},
    {"\\zeta", "\u03b6"},
    {"\\eta", "\u03b7"},
    {"\\theta", "\u03b8"},
    {"\\iota", "\u03b9"},
    {"\\kappa", "\u03ba"},
    {"\\lambda", "\u03bb"},
    {"\\mu", "\u03bc"},
    {"\\nu", "\u03bd"},
    {"\\xi", "\u03be"},
    {"\\pi", "\u03c0"},
    {"\\rho", "\u03c1"},
    {"\\sigma", "\u03c3"},
    {"\\tau", "\u03c4"},
    {"\\phi", "\u03c6"},
    {"\\chi", "\u03c7"},
    {"\\psi", "\u03c8"},
    {"\\omega", "\u03c9"},
    {"\\Gamma", "\u0393"},
    {"\\Delta", "\u0394"},
    {"\\Theta", "\u0398"},
    {"\\Lambda", "\u039b"},
    {"\\Xi", "\u039e"},
    {"\\Pi", "\u03a0"},
    {"\\Sigma", "\u03a3"},
    {"\\Phi", "\u03a6"},
    {"\\Psi", "\u03a8"},
    {"\\Omega", "\u03a9"},
    {"\\sum", "\u03a3"},
    {"\\prod", "\u03a0"},
    {"\\int", "\u222b"},
    {"\\infty", "\u221e"},
    {"\\partial", "\u2202"},
    {"\\nabla", "\u2207"},
    {"\\approx", "\u2248"},
    {"\\neq", "\u2260"},
    {"\\leq", "\u2264"},
    {"\\geq", "\u2265"},
    {"\\pm", "\u00b1"},
    {"\\times", "\u00d7"},
    {"\\cdot", "\u00b7"},
    {"\\div", "\u00f7"},
    {"\\sqrt", "\u221a"},
    {"\\propto", "\u221d"},
    {"\\in", "\u2208"},
    {"\\notin", "\u2209"},
    {"\\subset", "\u2282"},
    {"\\supset", "\u2283"},
    {"\\cup", "\u222a"},
    {"\\cap", "\u2229"},
    {"\\emptyset", "\u2205"},
    {"\\forall", "\u2200"},
    {"\\exists", "\u2203"},
    {"\\rightarrow", "\u2192"},
    {"\\leftarrow", "\u2190"},
    {"\\Rightarrow", "\u21d2"},
    {"\\ell", "\u2113"},
    {"\\mathcal", ""},
    {"\\mathrm", ""},
    {"\\mathbb", ""},
    {"\\hat", "\u0302"},
    {"\\bar", "\u0304"},
    {"\\tilde", "\u0303"},
    {"\\frac", "/"},
    {"\\log", "log"},
    {"\\exp", "exp"},
    {"\\max", "max"},
    {"\\min", "min"},
    {"\\arg", "arg"},
    {"\\lim", "lim"},
    {"_", "\u208b"},
    {"^", "^"},
}};

// Every occurrence, found left to right without overlap.
std::string replace_all(const std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // Each search resumes just past the previous match, so matches never overlap. `from` must not
    // be empty, since an empty pattern is found again at `start` and the loop would not end; every
    // table key has at least one character. For "a_b_c", "_" to "X": matches at 1 and 3 give
    // "aXbX", then the tail adds "c".
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    return out;
}

}  // namespace

std::string latex_to_unicode(std::string_view fragment) {
    std::string text(fragment);
    for (const Replacement& r : kReplacements) {
        // The find skips building a new string for the many entries a short fragment does not
        // contain.
        if (text.find(r.latex) != std::string::npos) text = replace_all(text, r.latex, r.unicode);
    }
    // For "\frac{a}{b}" the loop leaves "/{a}{b}", which becomes "/ab" once the braces go.
    std::erase(text, '{');
    std::erase(text, '}');
    return std::string(text::trim(text));
}

}  // namespace quillet
