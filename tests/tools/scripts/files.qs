# A refined polygon saved with its PostScript drawing and loaded back; then
# files that cannot be loaded; then refined four times and saved again.
size 484 401
rclick 100 50
rclick 300 80
rclick 200 250
rclick 104 47
command ID_SCHEME_SP4
command ID_TOGGLE_LEFT_MODE
lpress 200 65
points
# no answer queued: the dialog is cancelled
command ID_POINTS_SAVE
answer curve.txt
command ID_POINTS_SAVE
title
# saving over the file asks nothing here
answer curve.txt
command ID_POINTS_SAVE
command ID_POINTS_CLEAR
command ID_POINTS_SAVE
title
answer curve.txt
command ID_POINTS_LOAD
points
previous
title
# files that cannot be loaded leave the polygon as it is
answer missing.txt
command ID_POINTS_LOAD
answer curve.txt.ps
command ID_POINTS_LOAD
answer cancel
command ID_POINTS_LOAD
points
command ID_SCHEME_SP3
command ID_SCHEME_SP3
command ID_SCHEME_SP3
command ID_SCHEME_SP3
answer fine.txt
command ID_POINTS_SAVE
log
repaints
