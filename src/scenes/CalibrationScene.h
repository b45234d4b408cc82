// The Calibrate screen's scene (build index 30, "Calibration"), opened from Options → Timing.
#pragma once

namespace Marrowbeat {
void RegisterCalibrationScene();
} // namespace Marrowbeat
