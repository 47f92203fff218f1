#pragma once
#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

// The control of `parent` with that object name, as a test reaches a
// dialog's private controls. A missing control or one of another type
// throws, which fails the test that asked for it.
template <typename T>
T* Child(const QObject& parent, const char* name)
{
    T* control = parent.findChild<T*>(QString::fromLatin1(name));
    if (!control)
        throw std::logic_error("no control " + std::string(name) + " of the expected type in " +
                               parent.objectName().toStdString());
    return control;
}
