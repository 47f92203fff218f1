#pragma once
#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>

#include "editor/uCursorIds.h"

// The program's 36 cursor pictures "C10" to "C45". Registering makes the
// picture named C followed by n the cursor with id 100 + n.
struct TCursorPicture {
    QImage Image;
    QPoint HotSpot;
};

TCursorPicture CursorPicture(const QString& name);
void RegisterCursors();
bool IsCursorRegistered(TCursorId id);
// The registered cursor with that id; TCursorId::Default (or any id not
// registered) is the system's default arrow.
QCursor CursorById(TCursorId id);
