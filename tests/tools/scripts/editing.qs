# A polygon clicked in and closed, a point inserted on a segment, a drag that
# snaps onto another point, static points, delete mode, remove-last, clear.
rclick 100 100
rclick 200 100
rclick 200 200
# near the first point: appends a copy of it, the polygon is closed
rclick 104 103
points
# on segment 0, away from every point: inserted at index 1
rclick 150 106
points
# drag point 2 (200, 100) and release within 15 pixels of (200, 200)
lpress 201 101
lmove 300 50
points
lrelease 195 190
points
repaints
command ID_TOGGLE_LEFT_MODE
lpress 99 99
lpress 150 100
lpress 150 100
lpress 150 100
lpress 400 400
points
command 32780
rclick 151 99
rclick 400 400
points
command ID_POINTS_REMOVE_LAST
points
previous
repaints
command ID_POINTS_CLEAR
points
title
repaints
log
