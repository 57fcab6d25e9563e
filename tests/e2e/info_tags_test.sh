# The Info tab of a run, a note and a new tag written from the detail panel, and the Info
# tab opening again at the next start.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
open_last_resnet_run
keys I
wait_for "Run ID  run-resnet-0003"
wait_for "Status  failed"
wait_for "lr    0.01"

# A note with inline math: written at once, shown as Unicode after the next refresh.
keys n
wait_for "Append Note"
type_text 'loss $\alpha$ ok'
keys Enter
wait_gone "Append Note"
expect_sql "SELECT notes FROM runs WHERE id = 'run-resnet-0003'" 'loss $\alpha$ ok'
wait_for "loss  α  ok"

# A new tag: typed into the picker, created with Enter, written as a JSON array.
keys t
wait_for "╭ Tags ─"
type_text "fresh"
wait_for '+ create "fresh"'
keys Enter
wait_for "╭ Tags: fresh ─"
expect_sql "SELECT tags FROM runs WHERE id = 'run-resnet-0003'" '["fresh"]'
keys Escape
wait_gone "Tags: fresh"

quit_ok
grep -q '"detail_tab": "info"' "$STORE/session.json" || fail "tab not saved: $(cat "$STORE/session.json")"

# The next start opens the same run on the Info tab.
e2e_start
wait_for "Run ID  run-resnet-0003"
wait_for "loss  α  ok"
quit_ok
echo ok
