#pragma once
// The control builders, the labels that fit their text and the status colours live in core
// (core/ControlBuilders.h), where every folder that builds or colours a control may reach them;
// this header is kept for the files of the window, the graphs and the report that include it
// by its old name.

#include "core/ControlBuilders.h"
