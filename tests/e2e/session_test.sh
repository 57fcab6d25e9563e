# The selection saved in session.json is restored at start.
source "$(dirname "$0")/lib.sh"
e2e_setup

start_with_session() {
    printf '%s' "$1" > "$STORE/session.json"
    e2e_start
}

# A parent experiment: the overview frame carries its path.
start_with_session '{"experiment_path": "vision", "run_id": null, "focus": "tree", "detail_tab": "summary", "marked_runs": [], "show_archived": false, "todo_filter": "all", "view": "explorer"}'
wait_for "╭ 2 vision "
quit_ok

# A leaf: its name.
start_with_session '{"experiment_path": "vision/vit", "run_id": null, "focus": "tree", "detail_tab": "summary", "marked_runs": [], "show_archived": false, "todo_filter": "all", "view": "explorer"}'
wait_for "╭ 2 vit "
quit_ok
grep -q '"experiment_path": "vision/vit"' "$STORE/session.json" || fail "session not saved: $(cat "$STORE/session.json")"

# An unknown path restores nothing.
start_with_session '{"experiment_path": "nowhere", "focus": "tree"}'
wait_for "╭ 2 Overview "
quit_ok
echo ok
