#pragma once
// --live: the live readings as CSV, one line per complete set of readings. The first line names
// the columns: the seconds since the first set, then for each load channel its volts, amperes,
// noise in mV and its verdict (PASS or FAIL against the settings' limits, as the window's marks
// show it), then the -12V rail's volts and the AC input power (empty while the stand has sent
// none).
//
//   t_s,+3.3V_V,+3.3V_A,+3.3V_mV,+3.3V_verdict,...,-12V_V,ac_W
//   0.000,3.312,5.00,18,PASS,...,-11.982,312.5

#include <QString>

#include "core/ProgramState.h"

QString LiveCsvHeader();
// The readings as they are now, `seconds` after the first set.
QString LiveCsvLine(double seconds, const TChannelReadings& readings);
