/*
 * Tells whether a path matches a glob pattern: glob_match strips leading '!'s, decodes both
 * strings to code points, Parser turns the pattern into a tree of Nodes, and Automaton compiles
 * that tree into states and runs the path through them. Parser tracks whether it stands at a
 * segment start, which decides when '**' spans segments. Class states point into the parsed tree,
 * so the tree must outlive the automaton, as it does inside glob_match.
 */
#include "text/glob.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// The pattern is compiled into a small nondeterministic automaton and the key is run
// through it once, tracking every live state at the same time. Wildcards never cause
// backtracking, so the cost is bounded by (key length) x (pattern size).

namespace text {
namespace {

// Brace nesting deeper than this fails to parse, which bounds the recursion of parse_sequence.
constexpr int kMaxBraceDepth = 10;

// Code points of UTF-8 text; a byte that does not start a well-formed sequence becomes a
// value above the Unicode range, so it matches only itself.
std::vector<std::uint32_t> decode(std::string_view s) {
    std::vector<std::uint32_t> out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b0 = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: 0xxxxxxx one, 110xxxxx two, 1110xxxx three, 11110xxx
        // four; a continuation byte or 0xF8 and above gives 0.
        std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
        std::uint32_t cp = 0;
        bool ok = len > 0 && i + len <= s.size();
        if (ok) {
            // Keeps the lead byte's payload bits; each continuation byte then adds six more.
            cp = len == 1 ? b0 : len == 2 ? (b0 & 0x1Fu) : len == 3 ? (b0 & 0x0Fu) : (b0 & 0x07u);
            for (std::size_t k = 1; k < len; ++k) {
                auto b = static_cast<unsigned char>(s[i + k]);
                if ((b & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (b & 0x3Fu);
            }
        }
        if (ok) {
            out.push_back(cp);
            i += len;
        } else {
            // Only this byte is replaced and decoding resumes at the next, so a lone 0xC3 becomes
            // 0x1100C3 and any continuation bytes after it are replaced one by one.
            out.push_back(0x110000u + b0);
            ++i;
        }
    }
    return out;
}

constexpr std::uint32_t kSlash = '/';

struct ClassSet {
    bool negated = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;

    bool contains(std::uint32_t c) const {
        bool in = false;
        for (const auto& [lo, hi] : ranges) {
            if (c >= lo && c <= hi) in = true;
        }
        // A negated class never matches '/', so it stays inside one segment; a plain class matches
        // '/' only when it lists it.
        if (negated) return c != kSlash && !in;
        return in;
    }
};

// Pattern syntax tree.
struct Node {
    enum class Kind : std::uint8_t {
        Literal,       // one exact code point
        AnyOne,        // '?': one code point other than '/'
        Class,         // '[...]'
        Star,          // '*': a run of code points other than '/'
        Segments,      // '**/': any number of whole segments, each with its '/'
        Anything,      // '**' as the whole (alternative of the) pattern: any text
        SlashAnything, // '/**' at the end: nothing, or '/' and any text
        Alternatives,  // '{a,b}'
    };
    Kind kind;
    std::uint32_t literal = 0;
    ClassSet set;
    // Each alternative of an Alternatives node is its own sequence; set is used only by Class and
    // literal only by Literal.
    std::vector<std::vector<Node>> alternatives;
};
using Sequence = std::vector<Node>;

class Parser {
public:
    explicit Parser(std::vector<std::uint32_t> pattern) : p_(std::move(pattern)) {}

    std::optional<Sequence> parse() {
        Sequence seq;
        if (!parse_sequence(seq, 0)) return std::nullopt;
        if (pos_ != p_.size()) return std::nullopt;
        return seq;
    }

private:
    bool at_end() const { return pos_ >= p_.size(); }
    std::uint32_t peek() const { return p_[pos_]; }

    // Parses until the end of the pattern or, inside braces, an unescaped ',' or '}'.
    bool parse_sequence(Sequence& seq, int depth) {
        bool segment_start = true;
        while (!at_end()) {
            std::uint32_t c = peek();
            // Left unconsumed for the brace loop of the caller; at depth 0 both are plain
            // literals.
            if (depth > 0 && (c == ',' || c == '}')) return true;
            ++pos_;
            switch (c) {
                case '\\':
                    // A trailing backslash stands for itself.
                    seq.push_back({Node::Kind::Literal, at_end() ? '\\' : p_[pos_++], {}, {}});
                    segment_start = false;
                    break;
                case '?':
                    seq.push_back({Node::Kind::AnyOne, 0, {}, {}});
                    segment_start = false;
                    break;
                case '*': {
                    std::size_t stars = 1;
                    while (!at_end() && peek() == '*') {
                        ++stars;
                        ++pos_;
                    }
                    bool ends_segment = at_end() || peek() == '/' || (depth > 0 && (peek() == ',' || peek() == '}'));
                    // A run of two or more stars counts as '**' only when it fills a whole
                    // segment; otherwise it is one Star, so "a**b" reads as "a*b".
                    if (stars >= 2 && segment_start && ends_segment) {
                        if (!at_end() && peek() == '/') {
                            ++pos_;
                            seq.push_back({Node::Kind::Segments, 0, {}, {}});
                            segment_start = true;
                            break;
                        }
                        if (!seq.empty() && seq.back().kind == Node::Kind::Literal && seq.back().literal == kSlash) {
                            seq.pop_back();
                            seq.push_back({Node::Kind::SlashAnything, 0, {}, {}});
                        } else {
                            seq.push_back({Node::Kind::Anything, 0, {}, {}});
                        }
                    } else {
                        seq.push_back({Node::Kind::Star, 0, {}, {}});
                    }
                    segment_start = false;
                    break;
                }
                case '[': {
                    Node node{Node::Kind::Class, 0, {}, {}};
                    // An unclosed '[' fails the whole pattern rather than reading as a literal.
                    if (!parse_class(node.set)) return false;
                    seq.push_back(std::move(node));
                    segment_start = false;
                    break;
                }
                case '{': {
                    if (depth + 1 > kMaxBraceDepth) return false;
                    Node node{Node::Kind::Alternatives, 0, {}, {}};
                    // Each pass parses one alternative up to its ',' or '}' and then consumes that
                    // separator: "{a,}" gives "a" and an empty alternative, "{}" one empty
                    // alternative.
                    while (true) {
                        Sequence alt;
                        if (!parse_sequence(alt, depth + 1)) return false;
                        node.alternatives.push_back(std::move(alt));
                        if (at_end()) return false;  // unclosed brace
                        std::uint32_t sep = p_[pos_++];
                        if (sep == '}') break;
                    }
                    seq.push_back(std::move(node));
                    segment_start = false;
                    break;
                }
                default:
                    seq.push_back({Node::Kind::Literal, c, {}, {}});
                    segment_start = c == kSlash;
            }
        }
        return true;
    }

    // After '[': members up to the closing ']'; false when it never closes.
    bool parse_class(ClassSet& set) {
        if (!at_end() && (peek() == '!' || peek() == '^')) {
            set.negated = true;
            ++pos_;
        }
        bool first = true;
        while (!at_end()) {
            std::uint32_t c = p_[pos_++];
            // A ']' right after '[' or its negation is a member, not the close, so "[]]" matches
            // ']'.
            if (c == ']' && !first) return true;
            first = false;
            if (c == '\\') {
                if (at_end()) return false;
                c = p_[pos_++];
            }
            std::uint32_t hi = c;
            // A '-' starts a range unless a ']' follows it: in "[a-]" it is a member of its own.
            if (pos_ + 1 < p_.size() && peek() == '-' && p_[pos_ + 1] != ']') {
                ++pos_;
                hi = p_[pos_++];
                if (hi == '\\') {
                    if (at_end()) return false;
                    hi = p_[pos_++];
                }
            }
            // A reversed range is turned round, so "[z-a]" is "[a-z]".
            if (hi < c) std::swap(c, hi);
            set.ranges.emplace_back(c, hi);
        }
        return false;
    }

    std::vector<std::uint32_t> p_;
    std::size_t pos_ = 0;
};

// The automaton: consuming states step over one code point; Split states branch without
// consuming; reaching Match at the end of the key means the pattern matched.
struct State {
    enum class Kind : std::uint8_t { Literal, NotSlash, AnyCodePoint, Class, Split, Match };
    Kind kind;
    std::uint32_t literal = 0;
    const ClassSet* set = nullptr;
    // out is the next state of a consuming state and the first branch of a Split; Match keeps -1.
    int out = -1;
    int out2 = -1;  // Split only
};

class Automaton {
public:
    explicit Automaton(const Sequence& seq) {
        // Match is added first so every compiled piece can lead to it; start_ is the entry of the
        // whole sequence.
        int match = add({State::Kind::Match});
        start_ = compile(seq, match);
    }

    bool matches(const std::vector<std::uint32_t>& key) const {
        std::vector<int> current;
        std::vector<int> next;
        // seen marks a state with the generation of the step that reached it, so it is added once
        // per step without clearing the vector between steps.
        std::vector<std::uint32_t> seen(states_.size(), 0);
        std::vector<int> stack;
        std::uint32_t generation = 1;
        add_closure(start_, current, seen, generation, stack);
        for (std::uint32_t c : key) {
            ++generation;
            next.clear();
            for (int s : current) {
                const State& st = states_[static_cast<std::size_t>(s)];
                if (consumes(st, c)) add_closure(st.out, next, seen, generation, stack);
            }
            std::swap(current, next);
            // No live state means no match, whatever follows.
            if (current.empty()) return false;
        }
        // An empty key checks the closure of the start directly.
        for (int s : current) {
            if (states_[static_cast<std::size_t>(s)].kind == State::Kind::Match) return true;
        }
        return false;
    }

private:
    static bool consumes(const State& st, std::uint32_t c) {
        switch (st.kind) {
            case State::Kind::Literal: return c == st.literal;
            case State::Kind::NotSlash: return c != kSlash;
            case State::Kind::AnyCodePoint: return true;
            case State::Kind::Class: return st.set->contains(c);
            case State::Kind::Split:
            case State::Kind::Match: return false;
        }
        return false;
    }

    void add_closure(int start, std::vector<int>& into, std::vector<std::uint32_t>& seen,
                     std::uint32_t generation, std::vector<int>& stack) const {
        stack.assign(1, start);
        while (!stack.empty()) {
            int s = stack.back();
            stack.pop_back();
            auto idx = static_cast<std::size_t>(s);
            if (seen[idx] == generation) continue;
            seen[idx] = generation;
            const State& st = states_[idx];
            // Split states are expanded, never kept, so the lists hold only consuming states and
            // Match; out is pushed last so it is followed first, and seen-marking ends loops of
            // splits.
            if (st.kind == State::Kind::Split) {
                stack.push_back(st.out2);
                stack.push_back(st.out);
            } else {
                into.push_back(s);
            }
        }
    }

    int add(State s) {
        states_.push_back(s);
        return static_cast<int>(states_.size() - 1);
    }
    // at indexes afresh on each call, as add may move the states when it grows the vector.
    State& at(int s) { return states_[static_cast<std::size_t>(s)]; }

    // A loop over one consuming state of `kind`, then on to `next`.
    int repeat(State::Kind kind, int next) {
        // The split is added before the step so the step can point back to it; its branches are
        // filled in afterwards.
        int split = add({State::Kind::Split});
        int step = add({kind, 0, nullptr, split});
        at(split).out = step;
        at(split).out2 = next;
        return split;
    }

    // Builds the states for `seq` back to front, so that each piece knows what follows.
    int compile(const Sequence& seq, int next) {
        for (auto it = seq.rbegin(); it != seq.rend(); ++it) next = compile(*it, next);
        return next;
    }

    int compile(const Node& node, int next) {
        switch (node.kind) {
            case Node::Kind::Literal: return add({State::Kind::Literal, node.literal, nullptr, next});
            case Node::Kind::AnyOne: return add({State::Kind::NotSlash, 0, nullptr, next});
            case Node::Kind::Class: return add({State::Kind::Class, 0, &node.set, next});
            case Node::Kind::Star: return repeat(State::Kind::NotSlash, next);
            case Node::Kind::Anything: return repeat(State::Kind::AnyCodePoint, next);
            case Node::Kind::SlashAnything: {
                int rest = repeat(State::Kind::AnyCodePoint, next);
                int slash = add({State::Kind::Literal, kSlash, nullptr, rest});
                // Either straight on to next, matching nothing, or '/' and then any run of code
                // points.
                return add({State::Kind::Split, 0, nullptr, slash, next});
            }
            case Node::Kind::Segments: {
                // loop: either go on, or one segment (a run without '/') and its '/'.
                int loop = add({State::Kind::Split});
                int slash = add({State::Kind::Literal, kSlash, nullptr, loop});
                int segment = repeat(State::Kind::NotSlash, slash);
                at(loop).out = segment;
                at(loop).out2 = next;
                return loop;
            }
            case Node::Kind::Alternatives: {
                if (node.alternatives.empty()) return next;
                int first = compile(node.alternatives.back(), next);
                for (auto it = node.alternatives.rbegin() + 1; it != node.alternatives.rend(); ++it) {
                    int alt = compile(*it, next);
                    // Splits chain right to left: "{a,b,c}" becomes Split(a, Split(b, c)), every
                    // alternative leading to the same next.
                    first = add({State::Kind::Split, 0, nullptr, alt, first});
                }
                return first;
            }
        }
        return next;
    }

    std::vector<State> states_;
    int start_ = -1;
};

}  // namespace

bool glob_match(std::string_view path, std::string_view pattern) {
    bool negate = false;
    // Each leading '!' toggles negation, so "!!*.c" is the same as "*.c".
    while (!pattern.empty() && pattern.front() == '!') {
        negate = !negate;
        pattern.remove_prefix(1);
    }
    Parser parser(decode(pattern));
    std::optional<Sequence> seq = parser.parse();
    if (!seq) return false;  // malformed: matches nothing, negated or not
    bool matched = Automaton(*seq).matches(decode(path));
    // Differing values give a match: a negated pattern matches what the plain one does not.
    return matched != negate;
}

}  // namespace text
