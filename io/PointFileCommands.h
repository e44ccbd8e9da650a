// SPDX-License-Identifier: MIT
// The two file commands of the canvas over its workspace and its host: save
// the polygon as a point file with a PostScript drawing beside it, and load a
// point file as the polygon.
#pragma once

class CQuorvView;

void OnPointsSave(CQuorvView& view);
void OnPointsLoad(CQuorvView& view);
