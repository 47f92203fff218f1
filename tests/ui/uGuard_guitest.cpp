/*
 * Tests for Guarded and ConnectGuarded. Guarded runs a command and turns a thrown failure into one
 * stop box, shown through the dialog seam that TFakeDialogs records in Stops; later commands still
 * run. ConnectGuarded connects a signal to a slot that may take only the signal's leading
 * arguments. It runs the slot under the same protection and ties the connection's lifetime to the
 * receiver.
 */
#include <gtest/gtest.h>

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/EError.h"
#include "tests/ui/FakeDialogs.h"
#include "ui/uGuard.h"

namespace {

// A parameter case: a display name, a callable that throws, and the exact stop box text expected
// for it.
struct ThrowCase {
    const char* name;
    std::function<void()> fail;
    QString stop;
};

// Lets gtest print a case by its name, since the std::function member cannot be printed.
void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

// Each case gets a fresh fake, so Stops holds only the failures from that case.
class GuardedFailure : public ::testing::TestWithParam<ThrowCase> {
protected:
    TFakeDialogs dialogs;
    QWidget parent;
};

TEST_P(GuardedFailure, ShowsItsTextInTheStopBoxAndTheProgramGoesOn)
{
    int steps = 0;
    Guarded(&parent, [&] {
        ++steps;
        GetParam().fail();
        ++steps;
    });
    EXPECT_EQ(steps, 1) << "the command stops where it failed, what it did stays done";
    // Exactly one stop box holds the expected text.
    EXPECT_EQ(dialogs.Stops, QStringList{GetParam().stop});

    bool ranNext = false;
    Guarded(&parent, [&] { ranNext = true; });
    EXPECT_TRUE(ranNext);
    // The failure before leaves no state behind, so the next Guarded call runs normally.
    EXPECT_EQ(dialogs.Stops.size(), 1) << "a command that succeeds shows nothing";
}

INSTANTIATE_TEST_SUITE_P(
    ThrownThings, GuardedFailure,
    ::testing::Values(
        ThrowCase{"ProgramError", [] { RaiseError("Division by zero"); }, QStringLiteral("Division by zero")},
        ThrowCase{"ProgramErrorInUtf8",
                  [] { RaiseError("Cannot open file /tmp/d\xC3\xA9j\xC3\xA0.sets"); },
                  QStringLiteral("Cannot open file /tmp/d\u00E9j\u00E0.sets")},
        ThrowCase{"ProgramErrorSayingOutOfMemory", [] { RaiseError("Out of memory"); },
                  QStringLiteral("Out of memory")},
        ThrowCase{"BadAlloc", [] { throw std::bad_alloc(); },
                  QStringLiteral("Not enough memory to complete the operation")},
        ThrowCase{"BadArrayLength", [] { throw std::bad_array_new_length(); },
                  QStringLiteral("Not enough memory to complete the operation")},
        ThrowCase{"OutOfRange", [] { throw std::out_of_range("undo slot index out of range"); },
                  QStringLiteral("Internal error: undo slot index out of range")},
        ThrowCase{"PlainRuntimeError", [] { throw std::runtime_error("Division by zero"); },
                  QStringLiteral("Internal error: Division by zero")},
        ThrowCase{"Integer", [] { throw 42; }, QStringLiteral("Internal error: unknown failure")},
        ThrowCase{"QtString", [] { throw QStringLiteral("text"); },
                  QStringLiteral("Internal error: unknown failure")}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

// A sender with signals of every arity the program connects.
class TSender : public QObject {
    Q_OBJECT
signals:
    void None();
    void One(int value);
    void Two(Qt::KeyboardModifiers keys, QPoint pos);
    void Three(Qt::MouseButton button, Qt::KeyboardModifiers keys, QPoint pos);
};

class ConnectGuardedTest : public ::testing::Test {
protected:
    TFakeDialogs dialogs;
    TSender sender;
    // Held by unique_ptr so a test can destroy the receiver while the sender lives on.
    std::unique_ptr<QWidget> receiver = std::make_unique<QWidget>();
};

TEST_F(ConnectGuardedTest, ForwardsTheSignalsArgumentsOrTheLeadingOnesTheSlotTakes)
{
    struct Seen {
        Qt::MouseButton button = Qt::NoButton;
        Qt::KeyboardModifiers keys;
        QPoint pos;
        int calls = 0;
    };
    Seen all, firstOnly, firstTwo, none;
    ConnectGuarded(&sender, &TSender::Three, receiver.get(),
                   [&](Qt::MouseButton b, Qt::KeyboardModifiers k, QPoint p) { all = {b, k, p, all.calls + 1}; });
    ConnectGuarded(&sender, &TSender::Three, receiver.get(), [&](Qt::MouseButton b) {
        firstOnly.button = b;
        ++firstOnly.calls;
    });
    ConnectGuarded(&sender, &TSender::Three, receiver.get(), [&](Qt::MouseButton b, Qt::KeyboardModifiers k) {
        firstTwo.button = b;
        firstTwo.keys = k;
        ++firstTwo.calls;
    });
    ConnectGuarded(&sender, &TSender::Three, receiver.get(), [&] { ++none.calls; });

    emit sender.Three(Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(7, -3));

    EXPECT_EQ(all.calls, 1);
    EXPECT_EQ(all.button, Qt::RightButton);
    EXPECT_EQ(all.keys, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(all.pos, QPoint(7, -3));
    EXPECT_EQ(firstOnly.calls, 1);
    EXPECT_EQ(firstOnly.button, Qt::RightButton);
    EXPECT_EQ(firstTwo.calls, 1);
    EXPECT_EQ(firstTwo.button, Qt::RightButton);
    EXPECT_EQ(firstTwo.keys, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(none.calls, 1);
    EXPECT_TRUE(dialogs.Stops.isEmpty());
}

TEST_F(ConnectGuardedTest, WorksForSignalsWithNoneOneAndTwoArguments)
{
    int noneCalls = 0;
    int one = 0;
    Qt::KeyboardModifiers keys;
    QPoint pos;
    ConnectGuarded(&sender, &TSender::None, receiver.get(), [&] { ++noneCalls; });
    ConnectGuarded(&sender, &TSender::One, receiver.get(), [&](int v) { one = v; });
    // A slot taking the QPoint by const reference must also connect to a signal that passes it by
    // value.
    ConnectGuarded(&sender, &TSender::Two, receiver.get(), [&](Qt::KeyboardModifiers k, const QPoint& p) {
        keys = k;
        pos = p;
    });
    emit sender.None();
    emit sender.One(-12);
    emit sender.Two(Qt::AltModifier, QPoint(4, 5));
    EXPECT_EQ(noneCalls, 1);
    EXPECT_EQ(one, -12);
    EXPECT_EQ(keys, Qt::AltModifier);
    EXPECT_EQ(pos, QPoint(4, 5));
}

TEST_F(ConnectGuardedTest, AThrowInTheSlotBecomesAStopBoxAndLaterSignalsStillArrive)
{
    QList<int> received;
    ConnectGuarded(&sender, &TSender::One, receiver.get(), [&](int v) {
        received << v;
        if (v == 0)
            RaiseError("Division by zero");
        if (v < 0)
            throw std::logic_error("undo slot is empty");
    });
    emit sender.One(0);
    emit sender.One(-1);
    emit sender.One(3);
    // All three values arrive although the first two slot calls threw.
    EXPECT_EQ(received, (QList<int>{0, -1, 3}));
    // Each throw becomes its own stop box, in order, with the same text rules as Guarded.
    EXPECT_EQ(dialogs.Stops,
              (QStringList{QStringLiteral("Division by zero"), QStringLiteral("Internal error: undo slot is empty")}));
}

TEST_F(ConnectGuardedTest, TheConnectionEndsWithTheReceiver)
{
    int calls = 0;
    const QMetaObject::Connection c = ConnectGuarded(&sender, &TSender::None, receiver.get(), [&] { ++calls; });
    EXPECT_TRUE(bool(c));
    emit sender.None();
    // Destroying the receiver ends the connection, so the second emit reaches no slot.
    receiver.reset();
    emit sender.None();
    EXPECT_EQ(calls, 1);
}

} // namespace

#include "uGuard_guitest.moc"
