#pragma once
#include <functional>

class QWidget;

// Runs one command. A failure abandons the command where it happened and is
// shown in the stop box; whatever the command changed before stays changed,
// and the program goes on.
void Guarded(QWidget* parent, const std::function<void()>& command);
