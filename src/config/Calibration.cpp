/*
 * Sends configuration to the stand: the calibration constants register by register, paced by
 * SendPaced, and the LV load ratio as one frame. The upload table maps each request to the set's
 * field that feeds it, CalibrationValue reads that field, and the request builder looks both up
 * again for each request index.
 */
#include "config/Calibration.h"

#include "core/ProgramState.h"
#include "link/CommandSet.h"
#include "link/Connection.h"

namespace {
using S = TCalibrationSource;
} // namespace

// Twenty-eight entries whose register numbers run 0..27 but not in order: MT4Register (27) sits
// between 24 and 25, so an index into this table is not a register number.
const std::array<TCalibrationRegister, 28> CalibrationUploadOrder = {{
    {0, S::MValue, 1},   {1, S::MValue, 2},   {2, S::MValue, 3},   {3, S::MValue, 4},
    {4, S::MValue, 5},   {5, S::MValue, 6},   {6, S::MValue, 7},   {7, S::MValue, 8},
    {8, S::MValue, 9},   {9, S::MValue, 10},  {10, S::MValue, 11},
    {11, S::CValue, 1},  {12, S::CValue, 2},  {13, S::CValue, 3},  {14, S::CValue, 4},
    {15, S::CValue, 5},  {16, S::CValue, 6},  {17, S::CValue, 7},  {18, S::CValue, 8},
    {19, S::CValue, 9},  {20, S::CValue, 10}, {21, S::CValue, 11},
    {22, S::MTValue, 1}, {23, S::MTValue, 2}, {24, S::MTValue, 3},
    {MT4Register, S::MTValue, 4},
    {25, S::MDAC, 0},
    {26, S::AREF, 0},
}};

float CalibrationValue(const TCalibrationSet& set, const TCalibrationRegister& reg)
{
    switch (reg.Source) {
    case S::MValue: return set.MValue[reg.Index];
    case S::CValue: return set.CValue[reg.Index];
    case S::MTValue: return set.MTValue[reg.Index];
    case S::MDAC: return static_cast<float>(set.MDAC);  // register 25 sends it as a whole number
    case S::AREF: return set.AREF;
    }
    // Reached only for a Source value outside the enumerators, which gives 0.
    return 0;
}

void UploadCalibration()
{
    const int count = static_cast<int>(CalibrationUploadOrder.size());
    SendPaced(
        count,
        [](int i) {
            // Read at each request: a second upload started during a wait may have changed them.
            const TCalibrationRegister& reg = CalibrationUploadOrder[static_cast<size_t>(i)];
            return CalibrationRegisterFrame(reg.Register, CalibrationValue(AppSettings.CalibrationSet, reg));
        },
        QStringLiteral("the calibration upload"),
        [count](int sent) { return QStringLiteral("%1 of %2 registers were written").arg(sent).arg(count); });
}

void SendLoadRatio() { SendCommand(LoadRatioFrame(AppSettings.LVRatio)); }
