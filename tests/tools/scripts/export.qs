# The canvas exported as exact data and as pictures: the CSV holds the
# points as printed, the preview beside it; the export changes nothing, so
# the points, the log, the title, the history and the repaints stay.
size 300 200
rclick 40 40
rclick 250 60
rclick 200 170
rclick 60 150
command ID_SCHEME_SP4
command ID_SCHEME_SP4
preview sp3 1
points
preview-points
log
title
history
repaints
export fig.csv
export fig.pdf
export fig.svg
export fig.png 1
export FIG-4.PNG 4
export fig-default.png
points
log
title
history
repaints
