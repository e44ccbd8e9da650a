# An export after a pan that takes the only point far off the page, before
# any frame was drawn without --retained: both runs must leave it out.
rclick 453 25
zoom fit
pan -2147483648 -1
export far.png 2
export far.csv
# Edits after it, so that the retained run draws partial frames too.
rclick 100 100
rclick 140 120
render edited.png
frames
