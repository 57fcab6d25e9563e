# The main road: move in the tree, delete with y, the toast and its expiry, quit, and the
# selection restored at the next start.
source "$(dirname "$0")/lib.sh"
e2e_setup
printf '[notifications]\ntimeout = 1\n' > "$STORE/config.toml"
e2e_start
wait_for "╭ 2 Overview "

keys j
wait_for "╭ 2 vision "
keys Enter
wait_for "resnet"
keys j
wait_for "╭ 2 resnet "
keys j j
wait_for "╭ 2 nlp "

keys x
# nlp has a run: the question says that it goes too.
wait_for "Delete experiment 'nlp' and all descendants?"
keys y
wait_gone "Delete experiment 'nlp'"
wait_for "Deleted nlp"
wait_for "╭ ok "
expect_sql "SELECT count(*) FROM experiments WHERE id = 'e-nlp'" 0
expect_sql "SELECT count(*) FROM runs WHERE experiment_id = 'e-nlp'" 0
# With a time-out of one second the toast goes by itself once the keys stop.
wait_gone "Deleted nlp"
# The selection takes nlp's place in the tree: vision, the root before it, highlighted and
# shown.
wait_for "╭ 2 vision "
wait_selected "vision"

# G and gg move the selection as j and k do: the highlighted row is the one shown.
keys G
wait_for "╭ 2 vit "
wait_selected "vit"
keys g g
wait_for "╭ 2 vision "
wait_selected "vision"
keys G
wait_for "╭ 2 vit "
quit_ok
grep -q '"experiment_path": "vision/vit"' "$STORE/session.json" || fail "session: $(cat "$STORE/session.json")"

e2e_start
wait_for "╭ 2 vit "
quit_ok
echo ok
