/*
 * Binds each run's frame names to its handlers. Start and end frames carry no fields, so their
 * handlers go through an adapter that drops the parsed frame. Point frames pass the frame on as it
 * is.
 */
#include "autotests/RunFrames.h"

#include "autotests/CrossLoadTest.h"
#include "autotests/EfficiencyTest.h"
#include "autotests/NoiseTest.h"
#include "autotests/StandbyTest.h"
#include "link/CommandSet.h"
#include "link/FrameHandlers.h"

void RegisterRunFrameHandlers()
{
    // The adapter captures the plain function pointer, so one lambda type serves every
    // parameterless handler.
    const auto on = [](const char* name, void (*handler)()) {
        SetFrameHandler(QLatin1String(name), [handler](const TParsedCommand&) { handler(); });
    };
    on("AT", CrossLoadStarted);
    on("ATE", CrossLoadEnded);
    SetFrameHandler(QStringLiteral("G"), StoreCrossLoadPoint);
    on("NTS", NoiseStarted);
    on("NTE", NoiseEnded);
    SetFrameHandler(QStringLiteral("N"), StoreNoisePoint);
    SetFrameHandler(QStringLiteral("S"), StoreStandbyPoint);
    on("STE", StandbyEnded);
    on("FAMS", EfficiencyStarted);
    SetFrameHandler(QStringLiteral("FAM"), StoreEfficiencyPoint);
    on("FAE", EfficiencyEnded);
}
