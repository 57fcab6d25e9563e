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
#include <vector>

#include "app/app_state.h"
#include "tui/buffer.h"
#include "tui/geometry.h"

namespace quillet::walk {

// One record as one list shows it.
struct ShownRecord {
    std::string id;  // two rows of one id show one record
    // The texts that tell it from the other records of its list, the most telling first (a
    // run: its name or short id, its experiment's path, its short id): two records are told
    // apart by the first of these that differs.
    std::vector<std::string> told_by;
    // What its row shows whole while any of its name shows: a value, a delta, a config
    // change's values, a relation, a count.
    std::vector<std::string> values;
    // A nameless run's short id: its label holds it.
    std::optional<std::string> short_id;
    // Where the view fixes the room a row leaves its name: the name, whole when it fits.
    std::optional<std::string> whole;
    std::size_t whole_room = 0;
};

struct ShownRow {
    std::uint16_t y = 0;
    std::string reading;   // the name as the row shows it
    std::string rest;      // what the row shows after the name, to the list's right edge
    std::size_t room = 0;  // the columns from the name's start to the list's right edge
    // Drawn over: the selection window, a marker or another overlay stands on the row.
    bool hidden = false;
    ShownRecord record;
};

struct ShownList {
    std::string name;  // "Summary: Runs", "registry: Version", ...
    std::vector<ShownRow> rows;
    // At the bottom of a list that G moved to its end: the record that must show there.
    std::optional<std::string> last_id;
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
};

}  // namespace quillet::walk
