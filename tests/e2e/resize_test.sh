# A resize redraws the whole screen at the new size.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
wait_for "2 Overview"
keys H
wait_line $((ROWS - 1)) "SHOW ALL"
keys '?'
wait_for "? Help"
tmux -L "$SOCK" resize-window -t main -x 70 -y 20
# The status row moves to the new last row, and the help box is laid out again: 18 rows
# high (rows 1 to 18 of 20) instead of 28, its lower border saying there is more.
wait_line 19 "SHOW ALL"
wait_line 1 "╭ ? Help $(printf '─%.0s' {1..40})╮"
wait_line 18 "╰$(printf '─%.0s' {1..33}) ▼ more below ─╯"
keys Escape
wait_gone "? Help"
quit_ok

# A text scrolled to its end stays filled when the terminal grows: a note of 80 lines on the
# Info tab, G at 60 x 20, then 120 x 40. The last line stands on the body's bottom row (rows
# 3 to 37, under the tab bar) in the very next frame, and one k moves it down a row.
note=$(for i in $(seq 1 80); do echo "note line $i"; done)
sql "UPDATE runs SET notes = '$note' WHERE id = 'run-resnet-0003'"
COLS=60
ROWS=20
e2e_start
open_last_resnet_run
keys I
wait_for "Run ID"
keys G
wait_for "note line 80"
tmux -L "$SOCK" resize-window -t main -x 120 -y 40
wait_line 37 "note line 80"
wait_line 3 "note line 46"
keys k
wait_line 37 "note line 79"
quit_ok

# The tree's highlighted row stays in view when the terminal shrinks: 35 experiments at
# 80 x 40, G onto the last, then 60 x 20. The next frame shows the ">> " row, and one k
# moves to the row above it.
sql "WITH RECURSIVE more(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM more WHERE n < 31)
     INSERT INTO experiments (id, path, name, parent_id, created_at, status)
     SELECT printf('e-more%02d', n), printf('more%02d', n), printf('more%02d', n), NULL,
            printf('2025-01-01T00:00:%02dZ', n), 'active' FROM more;"
expect_sql "SELECT count(*) FROM experiments" 35
rm -f "$STORE/session.json"  # a fresh start: the tree focused, nothing selected
COLS=80
ROWS=40
e2e_start
wait_for "more31"
keys G
wait_selected "more31"
tmux -L "$SOCK" resize-window -t main -x 60 -y 20
wait_until "the highlighted row is out of view after the shrink" selected_holds "more31"
keys k
wait_selected "more30"
quit_ok
echo ok
