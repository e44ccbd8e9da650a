# A polygon clicked in, refined open, closed, refined by each scheme and
# coarsened back, with the refusals, the previous polygon and the log.
rclick 100 100
rclick 200 100
rclick 200 200
rclick 100 200
command ID_SCHEME_BUTTERFLY
command ID_SCHEME_SP3
points
previous
command ID_SCHEME_SP3_REVERSE
points
# close it on its first point
rclick 103 98
command ID_SCHEME_SP4
points
command 32791
points
command ID_TOGGLE_LEFT_MODE
lpress 200 100
points
# Butterfly clears the static flag first
command ID_SCHEME_BUTTERFLY
points
command ID_SCHEME_BUTTERFLY_REVERSE
points
previous
repaints
log
render refine.png
