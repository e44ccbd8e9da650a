# The refinement preview and the curvature comb: the previewed polygon is
# that of the presses, follows every edit, and leaves the points, the log
# and the document alone; each setting asks for one repaint.
size 320 240
rclick 60 60
rclick 260 60
rclick 260 180
rclick 60 180
rclick 61 61
preview-points
preview sp4 2
preview-points
comb on
render sp4-comb.png
lpress 260 180
lmove 240 200
lrelease 240 200
preview-points
preview butterfly 1
preview-points
points
log
title
repaints
command ID_POINTS_REMOVE_LAST
preview-points
render butterfly-open.png
preview sp3
preview-points
preview none
render comb-only.png
comb off
render off.png
command ID_SCHEME_SP3
command ID_SCHEME_SP3
points
repaints
