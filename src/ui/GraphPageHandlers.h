#pragma once
// The window's handlers of the graph pages: the page change of PC (the window's return to its
// design size off the graph pages), the four sub-page controls, the "Random graphs", "Repaint
// graphs" and "Clear graphs" buttons, the four "Save Image" buttons and the mouse moves of the
// 26 images.

class TMForm;

void PCChange();
void KHX_GPCChange();
void Eff_GPCChange();
void Noise_GPCChange();
void STS_GPCChange();
void bRepaintGraphsClick();
void bRandomGraphClick();
void bClearGraphsClick();
void bSaveImageClick();
void AdvGlowButton4Click();
void AdvGlowButton7Click();
void AdvGlowButton2Click();

// Connects every handler above to its control of `form`. Run once, after the window is
// created (a new window also starts with no graph painted).
void ConnectGraphPages(TMForm& form);
