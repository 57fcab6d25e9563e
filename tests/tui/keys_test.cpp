/*
 * Checks KeyDecoder and KeyEvent. Bytes go in through feed in one or more reads, flush stands for
 * a pause in the input, and next drains the finished events, which tui::describe turns into
 * strings for comparison. The expectations cover key and escape sequences with modifiers,
 * swallowed and invalid input, sequences and paste markers split across reads, pastes that never
 * see their end marker, the max_paste_bytes limit, and exact modifier matching.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tui/keys.h"

namespace {

using tui::KeyCode;
using tui::KeyDecoder;
using tui::KeyEvent;
using M = tui::KeyModifiers;

// Feeds each read in order and flushes when asked, as the reader does after a pause, then drains
// next() until it is empty.
std::vector<std::string> decode(std::initializer_list<std::string_view> reads, bool flush = true) {
    KeyDecoder d;
    for (auto r : reads) d.feed(r);
    if (flush) d.flush();
    std::vector<std::string> out;
    while (auto k = d.next()) out.push_back(tui::describe(*k));
    return out;
}

struct KeyCase {
    const char* bytes;
    std::vector<std::string> keys;
};

// In CSI sequences, the second parameter carries the modifiers: 2 gives Shift, 3 Alt, 5 Ctrl and 8
// all three, as in "\x1b[1;8B". A ":2" after it marks a repeat.
TEST(KeyDecoder, ByteSequences) {
    const std::vector<KeyCase> cases = {
        {"a", {"'a'"}},
        {"A", {"Shift+'A'"}},
        {"?", {"'?'"}},
        {" ", {"' '"}},
        {"\x05", {"Ctrl+'e'"}},
        {"\x01\x1a", {"Ctrl+'a'", "Ctrl+'z'"}},
        {"\x00", {"Ctrl+' '"}},
        {"\t", {"Tab"}},
        {"\r", {"Enter"}},
        {"\n", {"Enter"}},
        {"\x7f", {"Backspace"}},
        {"\x08", {"Backspace"}},
        {"\x1b", {"Esc"}},
        {"\x1b" "a", {"Alt+'a'"}},
        {"\x1b" "A", {"Alt+Shift+'A'"}},
        {"\x1b\x05", {"Ctrl+Alt+'e'"}},
        {"\x1b\x7f", {"Alt+Backspace"}},
        {"\x1b\x1b", {"Esc", "Esc"}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {"Up", "Down", "Right", "Left"}},
        {"\x1bOA\x1bOD", {"Up", "Left"}},
        {"\x1b[H\x1b[F\x1bOH\x1bOF", {"Home", "End", "Home", "End"}},
        {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {"Home", "End", "Home", "End"}},
        {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {"Insert", "Delete", "PageUp", "PageDown"}},
        {"\x1bOP\x1bOS\x1b[15~\x1b[24~", {"F1", "F4", "F5", "F12"}},
        {"\x1b[[A\x1b[[E", {"F1", "F5"}},
        {"\x1b[1;5A", {"Ctrl+Up"}},
        {"\x1b[1;2D", {"Shift+Left"}},
        {"\x1b[1;3C", {"Alt+Right"}},
        {"\x1b[1;8B", {"Ctrl+Alt+Shift+Down"}},
        {"\x1b[3;5~", {"Ctrl+Delete"}},
        {"\x1b[1;2P", {"Shift+F1"}},
        {"\x1b[Z", {"Shift+BackTab"}},
        {"\x1b[1;5:2A", {"Ctrl+Up (repeat)"}},
        {"\x1b[97;5u", {"Ctrl+'a'"}},
        // Code points that are not characters give no key: surrogates, past U+10FFFF.
        {"\x1b[55296u" "x", {"'x'"}},
        {"\x1b[57343;5u" "x", {"'x'"}},
        {"\x1b[1114112u" "x", {"'x'"}},
        {"\x1b[57344u", {"'\xee\x80\x80'"}},  // U+E000, the first code point past them
        {"é", {"'é'"}},
        {"É", {"Shift+'É'"}},
        {"日", {"'日'"}},
        {"\x1b" "é", {"Alt+'é'"}},
        // A paste is its bytes, unchanged, escape sequences and line breaks included.
        {"\x1b[200~pasted \x1b[A text\r\nj\x1b[201~" "x", {"Paste(\"pasted \x1b[A text\r\nj\")", "'x'"}},
        {"a\x1b[200~\x1b[201~b", {"'a'", "Paste(\"\")", "'b'"}},
        {"\x1b[200~\x1b[200~\x1b[201~", {"Paste(\"\x1b[200~\")"}},
        // Swallowed: mouse (SGR and X10), focus, unknown and private sequences.
        {"\x1b[<0;10;5M\x1b[<0;10;5m" "x", {"'x'"}},
        {"\x1b[M !!" "x", {"'x'"}},
        {"\x1b[I\x1b[O" "x", {"'x'"}},
        {"\x1b[99~\x1b[?1;2c\x1b[8;24;80t" "x", {"'x'"}},
        {"\x1b[1;2;3;4A" "x", {"'x'"}},
        // Bytes that are not UTF-8 and C1 controls give no key.
        {"\xff\x80" "x\xc2\x9b", {"'x'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        // A std::string built from the literal "\x00" is empty, so that case is rebuilt as one NUL
        // byte; otherwise an empty read would be fed.
        const std::string bytes = std::string(c.bytes) == "\x00" ? std::string(1, '\0') : std::string(c.bytes);
        EXPECT_EQ(decode({bytes}), c.keys);
    }
}

TEST(KeyDecoder, SequencesSplitAcrossReadsAreReassembled) {
    const std::vector<std::vector<std::string_view>> splits = {
        {"\xe6", "\x97\xa5"},
        {"\xe6\x97", "\xa5"},
        {"\x1b", "[A"},
        {"\x1b[", "1;5", "A"},
        {"\x1b[200~abc", "def\x1b[2", "01~"},
        // The end marker split across two reads: the tail that may start it is held back.
        {"\x1b[200~abc\x1b[20", "1~x"},
        {"\x1b[200~abc\x1b", "[201~x"},
        {"\x1b[", "200~ab", "c\x1b[201~", "x"},
    };
    // One list of expected events per entry of splits, in the same order.
    const std::vector<std::vector<std::string>> expected = {
        {"'日'"}, {"'日'"}, {"Up"}, {"Ctrl+Up"}, {"Paste(\"abcdef\")"},
        {"Paste(\"abc\")", "'x'"}, {"Paste(\"abc\")", "'x'"}, {"Paste(\"abc\")", "'x'"},
    };
    for (std::size_t i = 0; i < splits.size(); ++i) {
        SCOPED_TRACE(i);
        KeyDecoder d;
        // No flush, so each split must already yield its whole events, with nothing left pending
        // and no paste still open.
        for (auto part : splits[i]) d.feed(part);  // no flush: everything must already be complete
        std::vector<std::string> out;
        while (auto k = d.next()) out.push_back(tui::describe(*k));
        EXPECT_EQ(out, expected[i]);
        EXPECT_FALSE(d.pending());
        EXPECT_FALSE(d.in_paste());
    }
}

// Either marker of a paste split after any of its bytes, and both split at once, byte by
// byte at the worst: the paste holds exactly its text and the keys typed next are keys.
TEST(KeyDecoder, APasteMarkerSplitAtAnyByteIsStillFound) {
    const std::string start = "\x1b[200~";
    const std::string end = "\x1b[201~";
    const std::string text = "a \x1b[A b";
    // Here text is 7 bytes and start is 6, so the end marker begins at byte 13 and "jx" follows it
    // at 19.
    const std::string all = start + text + end + "jx";
    struct Split {
        std::string name;
        std::vector<std::size_t> cuts;  // byte offsets into `all` where a read ends
    };
    std::vector<Split> splits;
    // Cuts after each of bytes 1 to 5 of the start marker; a cut after byte 6 would fall at its
    // end and split nothing.
    for (std::size_t k = 1; k < start.size(); ++k) splits.push_back({fmt::format("start marker after byte {}", k), {k}});
    const std::size_t end_at = start.size() + text.size();
    for (std::size_t k = 1; k < end.size(); ++k) {
        splits.push_back({fmt::format("end marker after byte {}", k), {end_at + k}});
        // The second form also ends a read just before the marker, so its first bytes arrive at
        // the start of a read.
        splits.push_back({fmt::format("end marker after byte {}, text read apart", k), {end_at, end_at + k}});
    }
    // Offsets 5 and 18 each fall before the last byte of their marker.
    splits.push_back({"both markers after their fifth byte", {5, end_at + 5}});
    std::vector<std::size_t> every_byte;
    // Every offset from 1 to the end, so each read carries a single byte.
    for (std::size_t k = 1; k < all.size(); ++k) every_byte.push_back(k);
    splits.push_back({"one byte per read", every_byte});
    for (const Split& split : splits) {
        SCOPED_TRACE(split.name);
        KeyDecoder d;
        std::size_t from = 0;
        // Each read runs from the previous cut up to this one.
        for (const std::size_t cut : split.cuts) {
            d.feed(std::string_view(all).substr(from, cut - from));
            from = cut;
        }
        d.feed(std::string_view(all).substr(from));  // no flush: the marker alone must end the paste
        std::vector<std::string> out;
        while (auto e = d.next()) out.push_back(tui::describe(*e));
        EXPECT_EQ(out, (std::vector<std::string>{"Paste(\"" + text + "\")", "'j'", "'x'"}));
        EXPECT_FALSE(d.in_paste());
        EXPECT_FALSE(d.pending());
    }
}

TEST(KeyDecoder, LoneEscapeWaitsUntilFlushed) {
    KeyDecoder d;
    d.feed("\x1b");
    EXPECT_TRUE(d.pending());
    // A lone ESC could start a sequence, so it stays pending until a flush says no more bytes
    // came.
    EXPECT_FALSE(d.next());
    d.flush();
    ASSERT_EQ(d.next(), tui::Event(KeyEvent::key(KeyCode::Esc)));
    EXPECT_FALSE(d.pending());
    // A flushed partial sequence never turns into stray characters.
    EXPECT_EQ(decode({"\x1b[1;5"}), (std::vector<std::string>{}));
    // A flushed "\x1b[" is read as ESC followed by '[', giving Alt+'['.
    EXPECT_EQ(decode({"\x1b["}), (std::vector<std::string>{"Alt+'['"}));
    EXPECT_EQ(decode({"\xe6\x97"}), (std::vector<std::string>{}));
}

TEST(KeyDecoder, APasteWithoutItsEndMarkerEndsAtAPause) {
    const std::string start = "\x1b[200~";
    // Two MiB of pasted text holding keys that would delete something if read as keys.
    std::string long_paste;
    while (long_paste.size() < (std::size_t{2} << 20)) long_paste += "xy text pasted by mistake ";
    // long_paste is plain ASCII, so the kept part is exactly the first max_paste_bytes bytes.
    const std::string kept = long_paste.substr(0, KeyDecoder::max_paste_bytes);
    struct Case {
        const char* name;
        std::vector<std::string> reads;
        bool pause;  // no more bytes came soon: the reader flushes
        std::vector<std::string> pastes;      // the paste events, in order
        std::vector<std::string> keys_after;  // of "jk", typed next
    };
    // Over the limit, only the first max_paste_bytes are kept; the paste still ends at its marker
    // or at a pause.
    const std::vector<Case> cases = {
        {"the end marker", {start + "abc\x1b[201~"}, false, {"abc"}, {"'j'", "'k'"}},
        {"a pause", {start + "abc"}, true, {"abc"}, {"'j'", "'k'"}},
        {"a pause on what may start the end marker", {start + "abc\x1b[20"}, true, {"abc\x1b[20"}, {"'j'", "'k'"}},
        {"a pause right after the start", {start}, true, {""}, {"'j'", "'k'"}},
        {"a long paste across reads, then its marker", {start + long_paste.substr(0, 1000), long_paste.substr(1000) + "\x1b[201~"},
         false, {kept}, {"'j'", "'k'"}},
        {"a long paste is never read as keys", {start + long_paste}, false, {}, {}},
        {"a long paste, then a pause", {start + long_paste}, true, {kept}, {"'j'", "'k'"}},
        {"still pasting without a pause", {start + "abc"}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyDecoder d;
        for (const auto& r : c.reads) d.feed(r);
        if (c.pause) d.flush();
        std::vector<std::string> pastes;
        while (auto e = d.next()) {
            const auto* paste = std::get_if<tui::PasteEvent>(&*e);
            ASSERT_NE(paste, nullptr) << "read as a key: " << tui::describe(*e);
            pastes.push_back(paste->text);
        }
        EXPECT_EQ(pastes, c.pastes);
        d.feed("jk");
        std::vector<std::string> out;
        while (auto k = d.next()) out.push_back(tui::describe(*k));
        EXPECT_EQ(out, c.keys_after);
        // The decoder is still inside a paste exactly when "jk" gave no keys.
        EXPECT_EQ(d.in_paste(), c.keys_after.empty());
    }
}

// The kept part of an over-long paste ends between characters, never inside one.
TEST(KeyDecoder, AnOverLongPasteIsCutBetweenCharacters) {
    // Leads of 0 to 3 bytes shift where the limit falls within the 3-byte characters.
    for (const std::string lead : {"", "a", "ab", "abc"}) {
        SCOPED_TRACE(lead.size());
        std::string text = lead;
        while (text.size() <= KeyDecoder::max_paste_bytes) text += "\u65e5";  // three bytes each
        KeyDecoder d;
        d.feed("\x1b[200~" + text + "\x1b[201~j");
        auto e = d.next();
        ASSERT_TRUE(e);
        const auto* paste = std::get_if<tui::PasteEvent>(&*e);
        ASSERT_NE(paste, nullptr);
        EXPECT_LE(paste->text.size(), KeyDecoder::max_paste_bytes);
        // The kept text falls short of the limit by less than one 3-byte character.
        EXPECT_GT(paste->text.size() + 3, KeyDecoder::max_paste_bytes);
        EXPECT_EQ(paste->text, text.substr(0, paste->text.size()));
        EXPECT_EQ((paste->text.size() - lead.size()) % 3, 0u) << "a character was split";
        // 'j' after the end marker is a key, so the rest of the over-long paste was dropped and
        // the paste ended at its marker.
        EXPECT_EQ(d.next(), tui::Event(KeyEvent::character(U'j')));
    }
}

TEST(KeyEvent, ExactModifierMatching) {
    const KeyEvent upper_a = KeyEvent::character(U'A', M::Shift);
    // is_char and is compare modifiers exactly: Shift+'A' does not match plain 'A', and Ctrl+'j'
    // does not match 'j'.
    EXPECT_TRUE(upper_a.is_char(U'A', M::Shift));
    EXPECT_FALSE(upper_a.is_char(U'A'));
    EXPECT_FALSE(KeyEvent::character(U'j', M::Control).is_char(U'j'));
    EXPECT_TRUE(KeyEvent::key(KeyCode::BackTab, M::Shift).is(KeyCode::BackTab, M::Shift));
}

}  // namespace
