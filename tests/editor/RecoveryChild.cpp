// A program that plays the scripted session of edits (RecoveryScript.h) and
// keeps its recovery copy in FOLDER, for the tests that let it die with
// unsaved work.
//
//   tessarel_recovery_child kill FOLDER
//     submits the state after every change and prints "submitted N"; after
//     every fourth change, and after the last, it waits until the store has
//     saved and prints "written N"; then "done", and it waits to be killed.
//   tessarel_recovery_child exit FOLDER N
//     submits the states after changes 1..N without waiting and ends
//     normally without discarding the copy.
//   tessarel_recovery_child hold FOLDER N
//     submits the states after changes 1..N, waits until the newest is
//     saved, prints "written N" and waits to be killed.
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/uRecovery.h"
#include "tests/editor/RecoveryScript.h"

namespace {

void Say(const char* what, int n)
{
    std::printf("%s %d\n", what, n);
    std::fflush(stdout);
}

[[noreturn]] void WaitToBeKilled()
{
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const int last = argc > 3 ? std::atoi(argv[3]) : recoveryscript::Changes;
    TRecoveryStore store(folder, [](const QString& reason) {
        std::printf("failed %s\n", reason.toLocal8Bit().constData());
        std::fflush(stdout);
    });
    recoveryscript::TScript script;
    Say("started", 0);
    for (int n = 1; n <= last; ++n) {
        script.Play(n);
        store.Submit(script.State());
        Say("submitted", n);
        if (mode == "kill" && (n % 4 == 0 || n == last)) {
            store.WaitForIdle();
            Say("written", n);
        }
    }
    if (mode == "exit")
        return 0;
    store.WaitForIdle();
    Say("written", last);
    Say("done", last);
    WaitToBeKilled();
}
