#pragma once
// ApplySettings repaints the graph on show with the new colours, dot shape and dot size. The
// window sets this hook to the graphs' routine while it is built; without a window it is
// empty and only the configuration changes.

#include <functional>

inline std::function<void(bool onlyIfPainted)> RepaintShownGraphHook;
