# The end of a long note on the Info tab, in a 60 x 30 terminal: the note wraps far below the
# panel's edge, and j, then G, bring its last word onto the screen.
COLS=60
ROWS=30
source "$(dirname "$0")/lib.sh"
e2e_setup
note=""
for i in $(seq 1 159); do note+="word$i "; done
note+="finis"
sql "UPDATE runs SET notes = '$note' WHERE id = 'run-resnet-0003'"
e2e_start
open_last_resnet_run
keys I
wait_for "Run ID  run-resnet-0003"
wait_for "word1 "
on_screen "finis" && fail "the whole note fits: nothing to scroll"

# j one row at a time until the last word shows; the limit must not stop it short.
for _ in $(seq 1 200); do
    on_screen "finis" && break
    keys j
done
wait_for "finis"

# G from the top lands on the same last row.
keys g g
wait_for "Run ID  run-resnet-0003"
keys G
wait_for "finis"
quit_ok
echo ok
