#pragma once
// Gives the graphs this window: their record of its controls and acts (GraphControls), and the
// hooks through which the stand runs, the result file and the settings ask for a graph.

class TMForm;

// Run once while the window is built, before start-up reads the settings.
void WireGraphs(TMForm& form);
