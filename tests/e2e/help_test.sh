# The help overlay opens on ?, survives ticks, closes on the next key, which does nothing else.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
wait_for "2 Overview"
keys j j
wait_line $((ROWS - 1)) "[Space] mark"
keys '?'
wait_for "? Help"
wait_for " Explorer"
wait_for "gg/G          top / bottom"
# The help takes the next key: the status row offers none of the tree's.
wait_until "the hints stayed under the help" not line_holds $((ROWS - 1)) "[Space] mark"
# Ticks keep it open: a run starting meanwhile shows its LIVE mark, drawn on a tick, and
# the help is still there in that same frame, the status row under it.
sql "UPDATE runs SET status = 'running' WHERE id = 'run-nlp-0001'"
wait_for "● LIVE"
screen | grep -qF "? Help" || fail "a tick closed the help"
# The closing key is consumed: q here must not quit. The next key still reaches the
# program, so it is running after the q.
keys q
wait_gone "? Help"
keys '?'
wait_for "? Help"
[[ ! -e "$WORK/status" ]] || fail "the key that closed the help also quit"
keys Escape
wait_gone "? Help"
quit_ok
echo ok
