# The help overlay opens on ?, survives ticks, closes on the next key, which does nothing else.
source "$(dirname "$0")/lib.sh"
e2e_setup
e2e_start
wait_for "2 Overview"
keys '?'
wait_for "? Help"
wait_for " Explorer"
wait_for "gg/G          top / bottom"
# A tick later it is still there, and the status row shows under it.
sleep 1
wait_for "? Help"
wait_line $((ROWS - 1)) "[Space] mark"
# The closing key is consumed: q here must not quit.
keys q
wait_gone "? Help"
sleep 0.3
[[ ! -e "$WORK/status" ]] || fail "the key that closed the help also quit"
keys q
status=$(wait_exit)
[[ $status == 0 ]] || fail "exit status $status"
echo ok
