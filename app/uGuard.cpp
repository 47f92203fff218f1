/*
 * Runs command and shows a failure thrown as std::bad_alloc or any other std::exception in the
 * stop box over parent, then returns normally.
 */
#include "app/uGuard.h"

#include <QString>
#include <exception>
#include <new>

#include "platform/uDialogs.h"

void Guarded(QWidget* parent, const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::bad_alloc&) {
        Dialogs().StopBox(parent, QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        Dialogs().StopBox(parent, QString::fromUtf8(e.what()));
    }
}
