#pragma once
#include <QColor>

// The desktop's application-workspace colour: the grey behind pictures that
// do not fill their view.
inline QColor AppWorkspaceColor()
{
    return QColor(171, 171, 171);
}
