# The start screen, quitting with status 0, and the session file written at quit.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
wait_for "2 Overview"
# The hints offer only keys that act: on the parent vision, no Space; on its leaf, all three.
keys j
wait_line $((ROWS - 1)) " [x] delete  [S-A] archive"
keys j
wait_line $((ROWS - 1)) " [Space] mark  [x] delete  [S-A] archive"
quit_ok
grep -q '"detail_tab": "summary"' "$STORE/session.json" || fail "session.json: $(cat "$STORE/session.json")"
echo ok
