// How many steps a pass of the scroll test makes and how far each moves,
// from a short calibration, so that the timed passes last about runSecs.
#pragma once

namespace rasterhold {

// An image of dimension n is scrolled across when its whole height fits
// the client area (n - 1 < clientHeight), else down through its rows.
bool scrollsAcross(int n, int clientHeight);

// Steps each way per pass from a calibration of 10 steps each way that took
// calibrationSecs: trunc(runSecs * 0.5 / (calibrationSecs / 10)).
// Across: at most limit, then at least 10.
int acrossCount(int runSecs, double calibrationSecs, int limit);
// Down: at most overflow, else at least 10.
int downCount(int runSecs, double calibrationSecs, int overflow);
// Rows a step moves: max(1, overflow / count).
int downStep(int overflow, int count);

}  // namespace rasterhold
