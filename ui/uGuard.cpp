#include "ui/uGuard.h"

#include <QString>
#include <exception>
#include <new>

#include "platform/EError.h"
#include "ui/uDialogs.h"

void Guarded(QWidget* parent, const std::function<void()>& command)
{
    // The program's own failures carry the text the user should read; any
    // other failure is a fault of the program and says so.
    try {
        command();
    } catch (const ETessarel& e) {
        Dialogs().StopBox(parent, QString::fromUtf8(e.what()));
    } catch (const std::bad_alloc&) {
        Dialogs().StopBox(parent, QStringLiteral("Not enough memory to complete the operation"));
    } catch (const std::exception& e) {
        Dialogs().StopBox(parent, QStringLiteral("Internal error: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Dialogs().StopBox(parent, QStringLiteral("Internal error: unknown failure"));
    }
}
