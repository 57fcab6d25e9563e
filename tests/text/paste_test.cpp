/*
 * Checks that text::paste_as_line folds pasted text into a single line. Each line break (CR, LF,
 * or a CR LF pair) and each tab becomes one blank. ESC and the other C0 controls, DEL and C1
 * controls are removed, and each malformed byte becomes U+FFFD. Blanks are never merged or
 * trimmed.
 */
#include "text/paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PasteAsLine, LineBreaksAndTabsBecomeBlanksOtherControlsGo) {
    // The what field labels each row, since the pasted and expected strings often hold invisible
    // control characters.
    struct Case {
        const char* what;
        std::string pasted;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"plain text stays", "see the galaxy plot", "see the galaxy plot"},
        {"LF", "see the\ngalaxy plot", "see the galaxy plot"},
        {"CR", "a\rb", "a b"},
        {"CR LF is one break", "a\r\nb", "a b"},
        {"LF CR is two", "a\n\rb", "a  b"},
        {"each break counts, blanks are not folded", "a\n\n  b\n", "a    b "},
        {"a tab is one blank", "k\tv", "k v"},
        {"escape sequences lose their ESC", "x\x1b[Ay", "x[Ay"},
        {"other C0 controls and DEL go", std::string("a\x01\x08\x7f") + '\0' + "b", "ab"},
        {"C1 controls go", "a\u0085b\u009bc", "abc"},
        {"each malformed byte becomes U+FFFD", "a\xff\xe6\x97z", "a\uFFFD\uFFFD\uFFFDz"},
        {"non-ASCII text stays", "\u65e5\u672c \u00e9\u0301", "\u65e5\u672c \u00e9\u0301"},
        {"nothing", "", ""},
        {"only controls", "\x1b\x07", ""},
    };
    for (const Case& c : cases) {
        // This names the failing row by its description instead of by its control-laden input.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text::paste_as_line(c.pasted), c.line);
    }
}

}  // namespace
