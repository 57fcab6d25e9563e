/*
 * Checks latex_to_unicode against a fixed replacement table in three ways: each row on its own,
 * all rows joined into one text, and hand-picked fragments. The fragments pin down replacement
 * order, braces, unknown commands, case and the trimming of blanks. all_cases builds the whole
 * list of inputs and expected outputs, and the single test runs every case, labelling each failure
 * with its input.
 */
#include "ui/explorer/latex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

// One input text and the exact string latex_to_unicode must return for it.
struct LatexCase {
    std::string input;
    std::string expected;
};

// The replacement table, row by row and in its order: each command alone.
const std::vector<LatexCase> kTable = {
    {"\\alpha", "\u03b1"},     {"\\beta", "\u03b2"},      {"\\gamma", "\u03b3"},    {"\\delta", "\u03b4"},
    {"\\epsilon", "\u03b5"},   {"\\zeta", "\u03b6"},      {"\\eta", "\u03b7"},      {"\\theta", "\u03b8"},
    {"\\iota", "\u03b9"},      {"\\kappa", "\u03ba"},     {"\\lambda", "\u03bb"},   {"\\mu", "\u03bc"},
    {"\\nu", "\u03bd"},        {"\\xi", "\u03be"},        {"\\pi", "\u03c0"},       {"\\rho", "\u03c1"},
    {"\\sigma", "\u03c3"},     {"\\tau", "\u03c4"},       {"\\phi", "\u03c6"},      {"\\chi", "\u03c7"},
    {"\\psi", "\u03c8"},       {"\\omega", "\u03c9"},     {"\\Gamma", "\u0393"},    {"\\Delta", "\u0394"},
    {"\\Theta", "\u0398"},     {"\\Lambda", "\u039b"},    {"\\Xi", "\u039e"},       {"\\Pi", "\u03a0"},
    {"\\Sigma", "\u03a3"},     {"\\Phi", "\u03a6"},       {"\\Psi", "\u03a8"},      {"\\Omega", "\u03a9"},
    {"\\sum", "\u03a3"},       {"\\prod", "\u03a0"},      {"\\int", "\u222b"},      {"\\infty", "\u221e"},
    {"\\partial", "\u2202"},   {"\\nabla", "\u2207"},     {"\\approx", "\u2248"},   {"\\neq", "\u2260"},
    {"\\leq", "\u2264"},       {"\\geq", "\u2265"},       {"\\pm", "\u00b1"},       {"\\times", "\u00d7"},
    {"\\cdot", "\u00b7"},      {"\\div", "\u00f7"},       {"\\sqrt", "\u221a"},     {"\\propto", "\u221d"},
    {"\\in", "\u2208"},        {"\\notin", "\u2209"},     {"\\subset", "\u2282"},   {"\\supset", "\u2283"},
    {"\\cup", "\u222a"},       {"\\cap", "\u2229"},       {"\\emptyset", "\u2205"}, {"\\forall", "\u2200"},
    {"\\exists", "\u2203"},    {"\\rightarrow", "\u2192"}, {"\\leftarrow", "\u2190"}, {"\\Rightarrow", "\u21d2"},
    {"\\ell", "\u2113"},       {"\\mathcal", ""},         {"\\mathrm", ""},         {"\\mathbb", ""},
    {"\\hat", "\u0302"},       {"\\bar", "\u0304"},       {"\\tilde", "\u0303"},    {"\\frac", "/"},
    {"\\log", "log"},          {"\\exp", "exp"},          {"\\max", "max"},         {"\\min", "min"},
    {"\\arg", "arg"},          {"\\lim", "lim"},          {"_", "\u208b"},          {"^", "^"},
};

// Returns the table's rows, then one joined case, then the fragments, so a faulty row fails both
// on its own and inside the joined text.
std::vector<LatexCase> all_cases() {
    std::vector<LatexCase> cases = kTable;
    // Every command in one text, in table order: no row may eat another's text.
    LatexCase joined;
    for (const LatexCase& row : kTable) {
        // Each input and each replacement is followed by one blank. Rows whose replacement is
        // empty, such as \mathcal, leave two blanks in a row in the expected text, which the
        // converter must keep because inner blanks stay.
        joined.input += row.input + " ";
        joined.expected += row.expected + " ";
    }
    // The input still ends in a blank, but the converter trims the ends of its result, so only the
    // expected text drops its last blank.
    joined.expected.pop_back();
    cases.push_back(joined);
    // Braces are removed rather than replaced: "{{}}" gives an empty result and "\frac{a}{b}"
    // gives "/ab".
    const std::vector<LatexCase> fragments = {
        {"", ""},
        {"   \t ", ""},
        {"\\alpha + \\beta", "\u03b1 + \u03b2"},
        {"\\sum_{i=1}^{n} x_i", "\u03a3\u208bi=1^n x\u208bi"},
        {"\\frac{a}{b}", "/ab"},
        {"\\mathbb{R}", "R"},
        {"\\mathrm{lr}", "lr"},
        {"\\hat{x}", "\u0302x"},  // the mark stands where the command stood
        {"\\infty", "\u221e"},
        {"\\int_0^1", "\u222b\u208b0^1"},
        {"\\subseteq", "\u2282eq"},  // a shorter command inside a longer one is replaced
        {"\\cdots", "\u00b7s"},
        {"\\pin", "\u03c0n"},  // \pi comes before \in
        {"\\sin \\to x", "\\sin \\to x"},  // unknown commands stay
        {"\\Alpha", "\\Alpha"},  // matching is case-sensitive
        {" \n \\mu  \\nu \r\n", "\u03bc  \u03bd"},  // inner blanks stay
        {"\u3000\\mu\u00a0", "\u03bc"},  // Unicode blanks are trimmed too
        {"{{}}", ""},
    };
    cases.insert(cases.end(), fragments.begin(), fragments.end());
    return cases;
}

TEST(LatexToUnicode, Table) {
    // Guards the row count, so adding a row to the table or dropping one without changing this
    // number fails here.
    ASSERT_EQ(kTable.size(), 76u);
    for (const LatexCase& c : all_cases()) {
        // Streaming the input names the case that failed.
        EXPECT_EQ(latex_to_unicode(c.input), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace quillet
