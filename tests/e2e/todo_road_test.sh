# The TODO view: T, add a global item through the input line, toggle it, then add one for
# an experiment chosen in the scope picker, and G and E between the two scopes; then an item
# and a picked experiment deleted by another process. Every edit checked in the database.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
wait_for "╭ 2 Overview "

keys T
wait_for "╭ TODO All Global Experiment Run "
wait_for "No TODOs. Press 'a' to add one."
keys a
wait_for "╭ New TODO (global) "
type_text "buy milk"
wait_for "buy milk_"
keys Enter
wait_for "TODO added (global)"
wait_for "[ ] buy milk"
expect_sql "SELECT content || '|' || scope_type || '|' || done FROM todos" "buy milk|global|0"

keys Space
wait_for "[x] buy milk"
expect_sql "SELECT done FROM todos WHERE content = 'buy milk'" 1

# The Experiment filter offers the leaf experiments; the second one is vision/vit.
keys E
wait_for "No TODOs. Press 'a' to add one."
keys a
wait_for "╭ Select Experiment "
wait_for "vision/resnet"
keys j Enter
wait_for "╭ New TODO (exp:vit) "
type_text check
wait_for "check_"
keys Enter
wait_for "TODO added (experiment)"
wait_for "[ ] check [exp:vit]"
expect_sql "SELECT scope_type || ':' || scope_id FROM todos WHERE content = 'check'" "experiment:e-vit"

# Shift+G is the Global tab's key here: the global item shows, the experiment's goes.
keys G
wait_for "[x] buy milk"
wait_gone "check [exp:vit]"
keys E
wait_for "[ ] check [exp:vit]"

# Another process deletes the highlighted item: Space fails saying so and the item leaves.
sql "DELETE FROM todos WHERE content = 'check'"
keys Space
wait_for "Failed to toggle: the TODO item no longer exists"
wait_for "No TODOs. Press 'a' to add one."

# Another process deletes vision/vit once it is picked as a new item's scope: the add fails
# saying so and writes nothing.
keys a
wait_for "╭ Select Experiment "
keys j
sql "DELETE FROM runs WHERE experiment_id = 'e-vit'; DELETE FROM experiments WHERE id = 'e-vit'"
keys Enter
wait_for "╭ New TODO (exp:?) "
type_text late
wait_for "late_"
keys Enter
wait_for "Failed to add: the experiment no longer exists"
expect_sql "SELECT COUNT(*) FROM todos WHERE content = 'late'" 0

keys Escape
wait_for "╭ 2 Overview "
quit_ok
grep -q '"todo_filter": "experiment"' "$STORE/session.json" || fail "session: $(cat "$STORE/session.json")"
echo ok
