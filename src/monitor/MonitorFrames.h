#pragma once
// The monitor's part of the link's frame table (link/FrameHandlers.h): the hardware report
// ("REP"), the error status ("ERR"), the PWR_OK reports ("TN", "TF") and the display of each
// stored reading.

// Registers them; run once by whatever program shows the live readings.
void RegisterMonitorFrameHandlers();
