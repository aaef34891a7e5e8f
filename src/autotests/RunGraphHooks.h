#pragma once
// What the stand runs and the result file ask of the graphs once new results are in: the
// graph on show painted again, the efficiency run's two graphs painted. The window sets these
// to the graphs' routines while it is built; without a window they stay empty and the results
// are only stored.

#include <functional>

struct TRunGraphHooks {
    std::function<void(bool onlyIfPainted)> RepaintShownGraph;
    std::function<void()> PaintEfficiencyGraph;
    std::function<void()> PaintFanGraph;
    std::function<void()> RepaintGraphsClick;  // what "Repaint graphs" does
};

inline TRunGraphHooks RunGraphHooks;

// Each runs its hook, and does nothing while the hook is empty.
inline void RunRepaintShownGraph(bool onlyIfPainted)
{
    if (RunGraphHooks.RepaintShownGraph)
        RunGraphHooks.RepaintShownGraph(onlyIfPainted);
}
inline void RunPaintEfficiencyGraph()
{
    if (RunGraphHooks.PaintEfficiencyGraph)
        RunGraphHooks.PaintEfficiencyGraph();
}
inline void RunPaintFanGraph()
{
    if (RunGraphHooks.PaintFanGraph)
        RunGraphHooks.PaintFanGraph();
}
inline void RunRepaintGraphsClick()
{
    if (RunGraphHooks.RepaintGraphsClick)
        RunGraphHooks.RepaintGraphsClick();
}
