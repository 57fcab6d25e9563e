#pragma once
// What a screen shows, as the checks of the walk read it: the lists on it, each row with the
// record the state says it shows, where its name reads and what stands after it; and the ends
// of the scrolling bodies. The readers (screen_readers.h) make these from the state (which
// records a view is given, in which order, from which row on) and the drawn cells (what each
// row reads); the checks (screen_checks.h) judge them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "tui/buffer.h"
#include "tui/geometry.h"

namespace quillet::walk {

// One record as one list shows it, and what its full label in the list is made of
// (screen_checks.h): its label, the experiment it stands in, its ids.
struct ShownRecord {
    std::string id;  // two rows of one id show one record
    // The record its label names, where that is not `id` (a run's config change, a run's
    // curve): records of one `who` are one to the full labels.
    std::string who;
    const std::string& names() const { return who.empty() ? id : who; }
    // What the list calls it: a run's name, or its short id when it has none (or an empty
    // one); an experiment's name; a key; a text.
    std::string label;
    // Where it stands: a run's experiment's path, an experiment's parent's path ("" for a
    // root); none for a record that stands nowhere (a key, a text).
    std::optional<std::string> container;
    // A run's experiment's name; and where a view puts it before every run's label (the
    // selection window, compare, diff), `front` holds it too (in_front).
    std::string experiment_name, front;
    // Text every form of its label carries before and after it: a kind tag, ": {key}".
    std::string lead, tail;
    // A run's short id and whole id: a label ends in them where records alike need them.
    std::string short_id, whole_id;
    // What its row shows whole while any of its name shows: a value, a delta, a config
    // change's values, a relation, a count.
    std::vector<std::string> values;
    // A nameless run's short id: its label holds it.
    std::optional<std::string> nameless_id;
};

struct ShownRow {
    std::uint16_t y = 0;
    std::string reading;   // the name as the row shows it
    std::string rest;      // what the row shows after the name, to the list's right edge
    std::size_t room = 0;  // the columns the row leaves its name
    // Where the view gives the name that room exactly: it must read whole there when its
    // full label fits, and a cut takes at least half of it ([whole], [room]).
    bool exact_room = false;
    // Drawn over: the selection window, a marker or another overlay stands on the row.
    bool hidden = false;
    ShownRecord record;
};

struct ShownList {
    std::string name;  // "Summary: Runs", "registry: Version", ...
    std::vector<ShownRow> rows;
    // At the bottom of a list that G moved to its end: the record that must show there.
    std::optional<std::string> last_id;
    // Texts, not names (a TODO's content): a text that fits its exact room reads whole
    // ([room], not [whole]).
    bool texts = false;
};

// The end of a scrolling body at its bottom: its last line as the view builds it, and the
// row where it must read whole.
struct BodyEnd {
    std::string name;
    std::string last_line;                 // the body's last line that is not blank
    std::optional<std::uint16_t> row;      // where the scroll offset puts it; none: off the body
    std::string drawn;                     // what the screen shows on that row, in the body's columns
};

// Everything the checks look at on one screen.
struct ShownScreen {
    std::string view;  // "Detail, Summary tab", "Compare", ...
    std::vector<ShownList> lists;
    std::vector<BodyEnd> ends;
    // What a reader could not make out: the walk's own fault, reported as a failure too.
    std::vector<std::string> unread;
    // Faults a reader finds itself, as (check, line): a body's row that reads otherwise on
    // the screen than in the body drawn off it ("drawn"), a value out of its column ("value").
    std::vector<std::pair<std::string, std::string>> found;
};

}  // namespace quillet::walk
