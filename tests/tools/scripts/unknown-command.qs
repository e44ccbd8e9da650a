rclick 10 10
points
command ID_TOGGLE_PREVIOUS
repaints
command ID_NOT_A_COMMAND
points
