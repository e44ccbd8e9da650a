# Undo and redo: a drag that snaps and closes the polygon, a refinement, and
# a new step that drops what could be redone.
rclick 100 100
rclick 200 100
rclick 200 200
rclick 150 250
lpress 150 250
lmove 120 180
lrelease 108 106
points
command ID_SCHEME_SP3
history
command ID_EDIT_UNDO
command ID_EDIT_UNDO
points
previous
history
command ID_EDIT_REDO
points
command 57644
history
command ID_POINTS_REMOVE_LAST
history
command ID_EDIT_REDO
log
repaints
