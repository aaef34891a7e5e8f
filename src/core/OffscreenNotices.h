#pragma once
// Without a window system (tarvik-report, the benchmarks, the tests) Qt prints notices that
// mean nothing there and bury what a tool prints: "This plugin does not support
// propagateSizeHints()" each time the window's fixed size changes (each graph shown), and
// "QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to ..." when started outside a desktop
// session (a cron job, a script over SSH). DropOffscreenNotices leaves these two out; every
// other message passes on unchanged. Installing it twice does nothing more. The command-line
// tools call it before they create their application object; the main window calls it when
// it finds itself on the offscreen platform.

void DropOffscreenNotices();
