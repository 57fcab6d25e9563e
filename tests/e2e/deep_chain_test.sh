# A chain of 12,000 experiments, each the child of the one before: the program starts,
# draws, moves and quits, with the chain closed and with the session opening it down to
# the deepest. (The paths are kept short: the tree follows the parent links alone.)
source "$(dirname "$0")/lib.sh"
e2e_setup
WAIT_SECONDS=30
sql "WITH RECURSIVE chain(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM chain WHERE n < 11999)
     INSERT INTO experiments (id, path, name, parent_id, created_at, status)
     SELECT 'deep' || n, 'deep/' || n, 'link' || n, CASE n WHEN 0 THEN NULL ELSE 'deep' || (n - 1) END,
            '2030-01-01T00:00:00Z', 'active' FROM chain;"

e2e_start
wait_for "link0 [1]"
keys G
wait_selected "link0"
quit_ok

printf '%s' '{"experiment_path": "deep/11999", "focus": "tree"}' > "$STORE/session.json"
e2e_start
wait_for "╭ 2 link11999 "
wait_until "the deepest row is not highlighted" selected_holds ">>"
keys k
wait_for "╭ 2 deep/11998 "
keys j
wait_for "╭ 2 link11999 "
keys Left
wait_for "╭ 2 deep/11998 "
quit_ok
[[ ! -s "$WORK/stderr" ]] || fail "stderr: $(cat "$WORK/stderr")"
grep -q '"experiment_path": "deep/11998"' "$STORE/session.json" || fail "session not saved: $(cat "$STORE/session.json")"
echo ok
