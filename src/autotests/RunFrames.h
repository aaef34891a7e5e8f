#pragma once
// The stand runs' part of the link's frame table (link/FrameHandlers.h): the start, point and
// end frames of the cross-load, noise, efficiency and +5Vstb runs.

// Registers them; run once by whatever program drives the stand runs.
void RegisterRunFrameHandlers();
